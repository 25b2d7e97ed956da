/*
 * Fetches a video over HTTP into a temporary file and later copies that file to its final place.
 * In downloadVideo() one lambda moves bytes from the reply through the decoder to the file; it
 * runs on each readyRead and once more after the reply has finished. A write failure, a damaged
 * body and the time limit each abort the reply, which ends the wait, and the checks after it turn
 * the recorded cause into a message. saveDownloadedVideo() is a separate, blocking step, run on
 * the file once it is complete.
 */
#include "service/video_download.h"

#include "core/content_decoder.h"
#include "core/failure_words.h"
#include "core/user_facing_error.h"
#include "service/api_client.h"
#include "service/http_exchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <cerrno>
#include <stdexcept>

namespace quilvo {

namespace {

constexpr qint64 chunkBytes = 1024 * 1024;

} // namespace

// The parameters are taken by value because a coroutine keeps its own copies of them across the
// wait, when a reference could outlive what it refers to.
QCoro::Task<DownloadedVideo> downloadVideo(QUrl address, QString cookie, Millis limit) {
    DownloadedVideo video;
    video.file =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quilvo-video-XXXXXX.mp4"));
    // Opening is what creates the file and replaces the XXXXXX with a unique part.
    if (!video.file->open())
        throwUserFacing(fileFailureWords(video.file->errorString()));

    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Accept", "video/mp4");
    const QString session = cookie.trimmed();
    if (!session.isEmpty() && ApiClient::isSendableCookie(session))
        request.setRawHeader("Cookie", QByteArray(ApiClient::cookieName) + '=' + session.toUtf8());
    // No compression asked for: the length the server declares is then the length of the file.
    request.setRawHeader("Accept-Encoding", "identity");
    // Declared after the manager, so it is destroyed before it; the manager is the reply's parent
    // and would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    reply->setReadBufferSize(chunkBytes); // memory stays bounded however large the video

    std::unique_ptr<ContentDecoder> decoder; // made once the headers are in
    QString writeError;
    const auto takeIn = [&] {
        if (!decoder)
            decoder = std::make_unique<ContentDecoder>(reply->rawHeader("Content-Encoding"));
        while (reply->bytesAvailable() > 0 && writeError.isEmpty() && !decoder->failed()) {
            decoder->feed(reply->read(chunkBytes));
            // A compressed chunk can decode to far more than it held, so the output is also taken
            // and written in portions, not in one block.
            while (decoder->hasPending() && writeError.isEmpty()) {
                const QByteArray piece = decoder->take(chunkBytes);
                if (video.file->write(piece) != piece.size()) {
                    writeError = fileFailureWords(video.file->errorString(), errno);
                    reply->abort();
                }
                video.bytes += piece.size();
            }
            // Nothing more of a damaged body can be used: stop it rather than leave it waiting.
            if (decoder->failed())
                reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), takeIn);
    bool timedOut = false;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    limitTimer.start(limit);
    // A reply that has finished already will not signal again, and waiting for it would never end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    limitTimer.stop();

    // Our own reasons come before the network's: abort() leaves an error on the reply too, and
    // that would hide the real cause.
    if (!writeError.isEmpty())
        throwUserFacing(writeError);
    // The limit covers the whole transfer, not a pause in it. It is told in whole seconds: 90000
    // ms gives 90.
    if (timedOut)
        throwUserFacing(QStringLiteral("quá %1 giây không tải xong").arg(limit.count() / 1000));
    // No status means that no answer came at all, so only the network error can explain it.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throwUserFacing(networkFailureWords(reply->error(), reply->errorString()));
    // A damaged body we stopped ourselves; whatever else went wrong after the status line leaves
    // the video incomplete.
    const bool damaged = decoder && decoder->failed();
    if (!damaged) {
        if (isTransportFailure(reply->error()))
            throwUserFacing(QStringLiteral("kết nối bị ngắt giữa chừng"));
        // This call also makes the decoder when no readyRead came, as with an empty body, so the
        // check of a 200 answer below has one to ask.
        takeIn(); // the rest that arrived with the end of the answer
        if (!writeError.isEmpty())
            throwUserFacing(writeError);
    }
    video.status = status.toInt();
    // Only a 200 must be whole. Other statuses go back to the caller, who has to look at the
    // status before using the file.
    if (video.status == 200) {
        if (damaged)
            throwUserFacing(QStringLiteral("dữ liệu nén của video bị hỏng"));
        // -1 stands for an answer that declared no length.
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!decoder->complete() || bodyCutShort(declared.isValid() ? declared.toLongLong() : -1,
                                                 reply->rawHeader("Content-Encoding"), video.bytes))
            throwUserFacing(QStringLiteral("kết nối bị ngắt giữa chừng"));
    }
    if (!video.file->flush())
        throwUserFacing(fileFailureWords(video.file->errorString(), errno));
    co_return video;
}

// Starts from the beginning wherever the download or an earlier read left the position. A throw
// before commit() discards what was written, and a file already at the path stays as it was.
void saveDownloadedVideo(QFile& video, const QString& path) {
    if (!video.seek(0))
        throwUserFacing(fileFailureWords(video.errorString()));
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        throwUserFacing(fileFailureWords(target.errorString()));
    while (!video.atEnd()) {
        const QByteArray chunk = video.read(chunkBytes);
        if (chunk.isEmpty() && video.error() != QFileDevice::NoError)
            throwUserFacing(fileFailureWords(video.errorString()));
        if (target.write(chunk) != chunk.size())
            throwUserFacing(fileFailureWords(target.errorString(), errno));
    }
    if (!target.commit())
        throwUserFacing(fileFailureWords(target.errorString(), errno));
}

} // namespace quilvo
