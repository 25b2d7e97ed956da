#include "engine/file_downloader.h"

#include "core/body_length.h"
#include "core/content_decoder.h"
#include "core/failure_words.h"
#include "core/logging.h"
#include "core/own_thread.h"
#include "core/redirects.h"
#include "core/user_facing_error.h"
#include "engine/background_writer.h"
#include "engine/download_buffers.h"
#include "engine/download_progress.h"
#include "engine/download_resume.h"
#include "engine/parted_fetch.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace quilvo {

namespace {

// Redirects are followed here, not by Qt: every answer's head ends the wait.
bool isFinalHead(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Settles once, on whichever comes first: the response head, the end of the reply or the limit.
struct HeadWait {
    QPromise<void> promise;
    bool settled = false;
    bool timedOut = false;

    void settle() {
        if (settled)
            return;
        settled = true;
        promise.finish();
    }
};

// True when the response head arrived (or the reply ended) within the limit.
QCoro::Task<bool> awaitResponseHead(QNetworkReply* reply, Millis limit) {
    auto wait = std::make_shared<HeadWait>();
    wait->promise.start();
    QFuture<void> settled = wait->promise.future();
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, reply, [wait] {
        wait->timedOut = true;
        wait->settle();
    });
    const auto head = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [wait, reply] {
        if (isFinalHead(reply))
            wait->settle();
    });
    const auto end = QObject::connect(reply, &QNetworkReply::finished, reply, [wait] { wait->settle(); });
    if (reply->isFinished() || isFinalHead(reply))
        wait->settle();
    else
        limitTimer.start(limit);
    co_await settled;
    QObject::disconnect(head);
    QObject::disconnect(end);
    co_return !wait->timedOut;
}

// Replaces whatever is at `target`; the file system's own reason when it cannot.
void moveIntoPlace(const QString& from, const QString& target) {
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(target), error);
    if (error)
        throwUserFacing(QStringLiteral("Không đổi tên được %1: %2").arg(from, fileFailureWords(error)));
}

// An answer on its way whose body is the file, or the rest of it.
struct OpenedBody {
    std::unique_ptr<QNetworkReply> reply;
    QUrl address;               // where the redirects ended
    qint64 offset = 0;          // where the body starts in the file
    qint64 declaredLength = -1; // the body's declared length; -1 when not declared or compressed
    qint64 total = 0;           // the whole file's size (the expected size when not declared)
    QByteArray declaredSha256;  // what a server declared of the file, lower-case hex; empty if nothing
    QByteArray validator;       // what says that another answer is of the same file; empty if nothing
    bool rangesServed = false;  // the server answers byte ranges
    ByteRanges done;            // what the ".tmp" holds already
    bool parted = false;        // an earlier attempt fetched it in parts: the ".tmp" has holes
};

// The SHA-256 a model hub declares for a large file on the answer that redirects to its storage:
// X-Linked-ETag, a quoted 64-hex-digit value. Anything else declares nothing.
QByteArray linkedSha256(const QByteArray& value) {
    const QByteArray tag = value.trimmed();
    if (tag.size() != 66 || !tag.startsWith('"') || !tag.endsWith('"'))
        return {};
    QByteArray hex = tag.mid(1, 64).toLower();
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    return hex;
}

// The answer whose body is the file, or the rest of it. What an earlier attempt left in the
// ".tmp" is asked for no more when the server can send the rest of the same file (Range with
// If-Range, answered by 206); otherwise the whole file is asked for, and the resume point goes.
QCoro::Task<OpenedBody> openBody(QNetworkAccessManager& network, QUrl url, QString temporaryPath,
                                 QString label, qint64 expectedMb, Millis headerLimit) {
    // What an earlier attempt left: ask only for what is missing when it can be matched to the
    // same file. One stream leaves the file's start; parts leave the ranges the side file names.
    std::optional<ResumePoint> resume = readResumePoint(temporaryPath);
    const qint64 size = QFileInfo(temporaryPath).isFile() ? QFileInfo(temporaryPath).size() : 0;
    ByteRanges done;
    if (resume && resume->done) {
        done = *resume->done;
        if (!done.isEmpty() && done.ranges().back().end > size)
            done = {}; // the side file names bytes the file does not have
    } else if (resume && size < resume->length) {
        done.add(0, size);
    }
    if (done.isEmpty())
        resume.reset();
    // The first answer brings the first missing byte on; with nothing missing (the file was all
    // there when the run ended) it asks for the last byte again, to learn whether it still holds.
    qint64 alreadyThere = 0;
    if (resume) {
        const std::vector<ByteRanges::Range> missing = done.missing(resume->length);
        alreadyThere = missing.empty() ? resume->length - 1 : missing.front().first;
    }

    OpenedBody opened;
    std::unique_ptr<QNetworkReply>& reply = opened.reply;
    // At most two exchanges: the rest of the file, and when that cannot be had, the whole file.
    for (;;) {
        // Each exchange follows the redirects itself: Qt would follow them too, but then keeps
        // their headers in the final answer, joined to its own ("Content-Length: 0, 2500000"),
        // and a hub declares the file's digest on the redirect, which must be read on its own.
        QUrl address = url;
        int redirects = 0;
        QVariant status;
        for (;;) {
            QNetworkRequest request(address);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            // No compression asked for: Qt then leaves the body as it comes and keeps its declared
            // length, so that a body cut short is always told (Qt's own decoding hides it).
            request.setRawHeader("Accept-Encoding", "identity");
            if (resume) {
                request.setRawHeader("Range", "bytes=" + QByteArray::number(alreadyThere) + '-');
                request.setRawHeader("If-Range", resume->validator);
            }
            reply.reset(network.get(request));
            reply->setReadBufferSize(downloadBuffers::oneStream);

            const bool answered = co_await awaitResponseHead(reply.get(), headerLimit);
            if (!answered) {
                reply->abort();
                throw InstallError(QStringLiteral("Timeout kết nối — kiểm tra mạng"));
            }
            status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid())
                throwUserFacing(networkFailureWords(reply->error(), reply->errorString()));
            // The first answer on the way that declares a digest decides.
            if (opened.declaredSha256.isEmpty())
                opened.declaredSha256 = linkedSha256(reply->rawHeader("X-Linked-ETag"));
            const QByteArray location = reply->rawHeader("Location");
            if (!isRedirectStatus(status.toInt()) || location.isEmpty())
                break;
            reply->abort();
            const QUrl next = address.resolved(QUrl::fromEncoded(location));
            if (const QString refusal =
                    downloadRedirectRefusal(address, next, ++redirects, downloadRedirectLimit);
                !refusal.isEmpty())
                throwUserFacing(refusal);
            address = next;
        }
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        opened.declaredLength = declared.isValid() ? declared.toLongLong() : -1;
        const QByteArray encoding = reply->rawHeader("Content-Encoding");
        if (!ContentDecoder::supports(encoding)) {
            reply->abort();
            throw InstallError(QStringLiteral("Tải %1 lỗi: máy chủ gửi tệp nén ở dạng không đọc được (%2)")
                                   .arg(label, QString::fromLatin1(encoding)));
        }
        const bool identity = ContentDecoder::isIdentity(encoding);

        if (resume && (status.toInt() == 206 || status.toInt() == 416)) {
            const std::optional<ContentRange> range = parseContentRange(reply->rawHeader("Content-Range"));
            if (status.toInt() == 206 && identity && range && range->first == alreadyThere &&
                range->total == resume->length && range->last == resume->length - 1) {
                opened.address = address;
                opened.offset = alreadyThere;
                opened.total = resume->length;
                opened.validator = resume->validator;
                opened.rangesServed = true;
                opened.done = done;
                opened.parted = resume->done.has_value();
                co_return opened;
            }
            // Not the rest of the same file: start again from zero, as without a resume point.
            reply->abort();
            resume.reset();
            forgetResumePoint(temporaryPath);
            continue;
        }
        if (status.toInt() != 200) {
            reply->abort();
            throw InstallError(
                QStringLiteral("Tải %1 lỗi (HTTP %2)").arg(label, QString::number(status.toInt())));
        }
        resume.reset(); // a 200: the server sent the whole file (it ignored the range, or it changed)
        // A compressed body's declared length is not the file's.
        if (!identity)
            opened.declaredLength = -1;
        opened.total = opened.declaredLength >= 0 ? opened.declaredLength : expectedMb * 1'000'000;
        opened.address = address;
        opened.validator = resumeValidator(reply->rawHeader("ETag"), reply->rawHeader("Last-Modified"));
        opened.rangesServed = identity && opened.declaredLength >= 0 &&
                              reply->rawHeader("Accept-Ranges").toLower().contains("bytes");
        co_return opened;
    }
}

// Streams the opened body into the ".tmp" (appended to what is kept, or from zero), reporting
// progress, until the body ends. Completes with the whole file in the ".tmp" and, when asked for,
// its SHA-256 (computed as the bytes arrive); a ".tmp" that can never become the file is discarded.
QCoro::Task<QByteArray> streamBody(OpenedBody& opened, QString temporaryPath, QString label,
                                   Millis stallLimit, BackgroundWriter::Digest digest,
                                   const DownloadReports& reports) {
    const ProgressCallback& progress = reports.progress;
    const TransferCallback& transfer = reports.transfer;
    QNetworkReply* reply = opened.reply.get();
    const qint64 offset = opened.offset;
    const qint64 declaredLength = opened.declaredLength;
    const qint64 total = opened.total;
    const auto report = [&progress](const QString& title, std::optional<double> fraction,
                                    const QString& message) {
        reportProgress(progress, title, fraction, message);
    };
    // From zero the file is emptied; only the rest of the same file is written after what is kept.
    auto file = openTemporary(temporaryPath, offset == 0);
    if (!file->isOpen()) {
        reply->abort();
        throwUserFacing(QStringLiteral("Không ghi được %1: %2")
                            .arg(temporaryPath, fileFailureWords(file->errorString())));
    }
    if (offset == 0) {
        const QByteArray validator =
            resumeValidator(reply->rawHeader("ETag"), reply->rawHeader("Last-Modified"));
        if (validator.isEmpty() || declaredLength <= 0 ||
            !writeResumePoint(temporaryPath, ResumePoint{validator, declaredLength, std::nullopt}))
            forgetResumePoint(temporaryPath); // this attempt cannot be resumed later
    }
    // The disk is written on a thread of its own; at most a few megabytes wait for it.
    BackgroundWriter writer(std::move(file), downloadBuffers::queued, digest,
                            offset > 0 ? ByteRanges{{0, offset}} : ByteRanges{});
    // A server that compresses although asked not to: undone here, in bounded pieces.
    ContentDecoder decoder(reply->rawHeader("Content-Encoding"));
    bool damaged = false;

    // A body that stops coming fails like a dropped connection; a disk that keeps us from reading
    // is not the network's fault.
    bool stalled = false;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(stallLimit);
    QObject::connect(&stall, &QTimer::timeout, reply, [&] {
        if (writer.full()) {
            stall.start();
            return;
        }
        stalled = true;
        reply->abort();
    });
    stall.start();

    DownloadProgress tracker(label, total);
    qint64 received = offset;
    qint64 receivedNow = 0; // in this exchange
    bool writeFailed = false;
    const qint64 knownTotal = declaredLength >= 0 || offset > 0 ? total : -1;
    if (transfer)
        transfer(label, received, knownTotal);
    // Hands over what has arrived until the writer is full; readyRead or drained() call again.
    const auto drain = [&] {
        while (!writeFailed && !damaged && !writer.full()) {
            if (!writer.error().isEmpty()) {
                writeFailed = true;
                reply->abort();
                return;
            }
            QByteArray chunk;
            if (decoder.identity()) {
                if (reply->bytesAvailable() <= 0)
                    return;
                chunk = writer.spareBuffer(downloadBuffers::chunk);
                const qint64 got = reply->read(chunk.data(), chunk.size());
                if (got <= 0)
                    return;
                chunk.resize(got);
            } else {
                if (!decoder.hasPending()) {
                    if (reply->bytesAvailable() <= 0)
                        return;
                    decoder.feed(reply->read(downloadBuffers::chunk));
                }
                chunk = decoder.take(downloadBuffers::chunk);
                if (decoder.failed()) {
                    damaged = true;
                    reply->abort();
                    return;
                }
                if (chunk.isEmpty())
                    continue;
            }
            const qint64 at = received;
            received += chunk.size();
            receivedNow += chunk.size();
            writer.write(std::move(chunk), at);
            if (transfer)
                transfer(label, received, knownTotal);
            if (const auto line = tracker.advance(received))
                report(label, line->fraction, line->message);
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        stall.start();
        drain();
    });
    QObject::connect(&writer, &BackgroundWriter::drained, reply, drain);
    drain();
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    stall.stop();
    // What is still buffered after the end, as fast as the disk takes it.
    while (!writeFailed && !damaged && (reply->bytesAvailable() > 0 || decoder.hasPending())) {
        if (writer.full())
            co_await qCoro(&writer, &BackgroundWriter::drained);
        drain();
    }
    const QString writeError = co_await writer.finish();

    if (!writeError.isEmpty())
        throw InstallError(diskRefusedText(label, writeError));
    if (stalled)
        throw InstallError(QStringLiteral("Timeout kết nối — kiểm tra mạng"));
    if (damaged) {
        discardDownload(temporaryPath);
        throw InstallError(QStringLiteral("Tải %1 lỗi: dữ liệu nén bị hỏng — hãy cài lại").arg(label));
    }
    if (reply->error() != QNetworkReply::NoError)
        throwUserFacing(networkFailureWords(reply->error(), reply->errorString()));
    if (!decoder.complete() ||
        bodyCutShort(declaredLength, reply->rawHeader("Content-Encoding"), receivedNow))
        throw InstallError(
            QStringLiteral("Tải %1 bị ngắt giữa chừng — kiểm tra mạng rồi thử lại").arg(label));
    // The whole file, as long as the server said: nothing else is ever put in place (a resumed
    // file whose two halves do not add up is dropped, and the next run starts from zero).
    if (knownTotal >= 0 && QFileInfo(temporaryPath).size() != knownTotal) {
        const qint64 size = QFileInfo(temporaryPath).size();
        discardDownload(temporaryPath);
        throw InstallError(QStringLiteral("Tải %1 lỗi: nhận được %2 byte thay vì %3 — hãy cài lại")
                               .arg(label, QString::number(size), QString::number(knownTotal)));
    }
    co_return writer.sha256();
}

} // namespace

bool isAlreadyDownloaded(const QString& targetPath, qint64 expectedMb) {
    // Size ÷ 10⁶ ≥ expected MB × 0.95, in whole numbers.
    const QFileInfo present(targetPath);
    return present.isFile() && present.size() * 100 >= expectedMb * 1'000'000 * 95;
}

FileDownloader::FileDownloader(Millis headerLimit, Millis stallLimit, RangeRules ranges)
    : m_limits{headerLimit, stallLimit}
    , m_ranges(ranges) {}

namespace {

// Progress reports, handed to the caller's thread in order.
ProgressCallback progressAt(QObject* home, const ProgressCallback& progress) {
    if (!progress)
        return {};
    return [home, progress](const QString& title, std::optional<double> fraction, const QString& message) {
        postHome(home, [progress, title, fraction, message] { progress(title, fraction, message); });
    };
}

// The newest count, handed to the caller's thread when it has taken the one before: a chunk's
// count is no event of its own there.
TransferCallback transferAt(QObject* home, const TransferCallback& transfer) {
    if (!transfer)
        return {};
    struct Latest {
        std::mutex mutex;
        QString label;
        qint64 received = 0;
        qint64 total = 0;
        bool posted = false;
    };
    auto latest = std::make_shared<Latest>();
    return [home, transfer, latest](const QString& label, qint64 received, qint64 total) {
        {
            std::lock_guard lock(latest->mutex);
            // Another file's first count is never folded into the last one's.
            const bool sameFile = latest->label == label;
            latest->label = label;
            latest->received = received;
            latest->total = total;
            if (latest->posted && sameFile)
                return;
            latest->posted = true;
        }
        postHome(home, [transfer, latest] {
            QString label;
            qint64 received = 0;
            qint64 total = 0;
            {
                std::lock_guard lock(latest->mutex);
                label = latest->label;
                received = latest->received;
                total = latest->total;
                latest->posted = false;
            }
            transfer(label, received, total);
        });
    };
}

QCoro::Task<> downloadHere(DownloadTarget target, DownloadReports reports, DownloadLimits limits,
                           RangeRules ranges) {
    const QString& label = target.label;
    const QString temporaryPath = target.path + QStringLiteral(".tmp");
    // A client of its own for every file: nothing is shared between downloads.
    QNetworkAccessManager network;
    QByteArray expected;
    QByteArray actual;
    // Parts where the server serves them; one stream when it turns out not to, from zero.
    for (bool partsAllowed = true;; partsAllowed = false) {
        OpenedBody opened =
            co_await openBody(network, target.url, temporaryPath, label, target.expectedMb, limits.headers);
        // A digest pinned when the program was built outranks what a server declares.
        expected =
            target.pinnedSha256.isEmpty() ? opened.declaredSha256 : target.pinnedSha256.trimmed().toLower();
        const BackgroundWriter::Digest digest =
            expected.isEmpty() ? BackgroundWriter::Digest::none : BackgroundWriter::Digest::sha256;
        // Parts over several connections where the server serves ranges of the same file and there
        // is enough left to gain; a file an earlier run fetched in parts goes on in parts. Only
        // with a digest to check: a file replaced on the server under the same validator would
        // otherwise be put together from both versions, and nothing would tell.
        const bool inParts = partsAllowed && opened.rangesServed && !opened.validator.isEmpty() &&
                             (opened.parted || (!expected.isEmpty() && ranges.connections > 1 &&
                                                opened.total - opened.offset >= ranges.minimumBytes));
        if (!inParts) {
            actual = co_await streamBody(opened, temporaryPath, label, limits.stall, digest, reports);
            break;
        }
        PartedFile file{opened.address,          target.url,    opened.validator, opened.total, opened.done,
                        std::move(opened.reply), opened.offset, temporaryPath,    label};
        try {
            actual = co_await fetchInParts(std::move(file), ranges, limits, digest, reports);
            break;
        } catch (const RangesRefused&) {
            qCInfo(lcEngine, "%s: ranges answered with the whole file: one stream", qUtf8Printable(label));
        }
    }
    if (expected.isEmpty()) {
        qCInfo(lcEngine, "%s: no SHA-256 declared or pinned: accepted unchecked", qUtf8Printable(label));
    } else if (actual != expected) {
        // Nothing of it can be trusted, the kept part included: the next attempt starts from zero.
        discardDownload(temporaryPath);
        throw InstallError(QStringLiteral("Tệp %1 tải về bị hỏng (mã SHA-256 không khớp) nên đã bị xoá — "
                                          "lần cài sau sẽ tải lại từ đầu.")
                               .arg(label));
    }
    moveIntoPlace(temporaryPath, target.path);
    forgetResumePoint(temporaryPath);
    reportProgress(reports.progress, label, 1.0, label + QStringLiteral(" xong"));
}

} // namespace

QCoro::Task<> FileDownloader::download(DownloadTarget target, DownloadReports reports) const {
    if (isAlreadyDownloaded(target.path, target.expectedMb)) {
        reportProgress(reports.progress, target.label, 1.0, target.label + QStringLiteral(" đã có — bỏ qua"));
        co_return;
    }
    // On a thread of its own: at a gigabyte a second every byte would otherwise pass the window's
    // thread, which then stops for milliseconds at a time copying, freeing and being preempted.
    const DownloadLimits limits = m_limits;
    const RangeRules ranges = m_ranges;
    // Named before the wait: GCC 12 mishandles a temporary inside a co_await.
    std::function<QCoro::Task<>(QObject*)> work = [=](QObject* home) {
        return downloadHere(target, {progressAt(home, reports.progress), transferAt(home, reports.transfer)},
                            limits, ranges);
    };
    co_await runOnOwnThread(std::move(work));
}

} // namespace quilvo
