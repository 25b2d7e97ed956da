#include "video_player/qt_video_player.h"

#include "core/failure_words.h"
#include "core/user_facing_error.h"
#include "video_player/seekable_reply.h"
#include "video_player/video_picture.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QTimer>
#include <stdexcept>

namespace quilvo {

namespace {

Q_LOGGING_CATEGORY(lcPlayer, "quilvo.host.player", QtInfoMsg)

// Windows' media framework reads a video only from a device of known length that it can seek in;
// GStreamer plays the reply as it streams, holding no more of it than it reads ahead.
#if defined(Q_OS_WIN)
constexpr bool playsOnlyFromASeekableDevice = true;
#else
constexpr bool playsOnlyFromASeekableDevice = false;
#endif

// The most of a video held in memory to play it from a seekable device.
constexpr qint64 largestHeldVideo = 512LL * 1024 * 1024;

// The player's failure in the user's words; the media framework's own (English, and about its
// insides: "This appears to be a text file") goes to the diagnostic output.
QString playerFailureWords(QMediaPlayer::Error error, const QString& said) {
    qCInfo(lcPlayer) << "player failure:" << error << said;
    switch (error) {
    case QMediaPlayer::FormatError:
        return QStringLiteral("định dạng video này không được hỗ trợ");
    case QMediaPlayer::NetworkError:
        return QStringLiteral("lỗi mạng khi tải video");
    case QMediaPlayer::AccessDeniedError:
        return QStringLiteral("không được phép mở video này");
    default:
        return QStringLiteral("không đọc được video (tệp hỏng hoặc không phải video)");
    }
}

} // namespace

QtVideoPlayer::QtVideoPlayer(QUrl address, RequestHeaders headers)
    : m_address(std::move(address))
    , m_headers(std::move(headers))
    , m_parts(std::make_unique<Parts>()) {
    QMediaPlayer& player = m_parts->player;
    player.setAudioOutput(&m_parts->audio);
    player.setVideoOutput(&m_parts->frames);
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &m_own,
                     [this](QMediaPlayer::MediaStatus status) { onMediaStatus(status); });
    // Kept once: a video played through gives its poster from it. Converted after the frame's
    // signal has returned: GStreamer's renderer waits only 300 ms for the window's thread to take a
    // frame and ends the stream with an error when it waits longer, and the first conversion may
    // first set up a graphics context.
    QObject::connect(&m_parts->frames, &QVideoSink::videoFrameChanged, &m_own,
                     [this](const QVideoFrame& frame) {
                         if (!m_firstPicture.isNull() || !frame.isValid() || m_firstPicturePending)
                             return;
                         m_firstPicturePending = true;
                         QMetaObject::invokeMethod(
                             &m_own,
                             [this, frame] {
                                 m_firstPicture = frame.toImage();
                                 m_firstPicturePending = false;
                             },
                             Qt::QueuedConnection);
                     });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &m_own,
                     [this](QMediaPlayer::Error error, const QString& text) {
                         if (error != QMediaPlayer::NoError)
                             failInitialise(playerFailureWords(error, text));
                     });
}

QtVideoPlayer::~QtVideoPlayer() {
    failInitialise(QStringLiteral("trình phát đã đóng"));
    // Nothing the parts say from now on reaches this object, nor anyone else: its frames are
    // nobody's once it is closed.
    m_parts->frames.disconnect();
    QObject::disconnect(&m_parts->player, nullptr, &m_own, nullptr);
    // The connection goes now; whatever reads from it hears that it ended (aborted).
    if (m_reply) {
        m_reply->disconnect(&m_own);
        m_reply->abort();
        delete m_reply;
        m_reply = nullptr;
    }
    // A picture view nobody took is ours to delete; one placed in a page stays with the page.
    if (m_picture && !m_picture->parent())
        delete m_picture;
    Parts* parts = m_parts.release();
    parts->player.pause();
    if (QCoreApplication* application = QCoreApplication::instance()) {
        // Released at the latest with the application.
        parts->setParent(application);
        QTimer::singleShot(releaseDelayMs, parts, [parts] { delete parts; });
    } else {
        delete parts;
    }
}

QtVideoPlayer::Parts::~Parts() {
    // Paused and past its last frame by now: the pipeline goes down at once. (No stop(): it would
    // wait to show the first frame again.)
    player.setSourceDevice(nullptr);
    player.setVideoOutput(nullptr);
    seekable.reset();
}

QCoro::Task<> QtVideoPlayer::initialise() {
    if (m_ready || m_reply)
        throw std::logic_error("initialise called twice");
    m_ready.emplace();
    m_ready->start();
    const QFuture<void> ready = m_ready->future();

    QNetworkRequest request(m_address);
    // The request carries the session cookie: it must not follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : m_headers)
        request.setRawHeader(name, value);
    // The body as stored, so that its declared length is the video's.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    // The player reads as it plays; without a bound the reply would hold whatever the server
    // sends ahead of it (a whole long or endless answer).
    reply->setReadBufferSize(readAhead);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_own, [this] { onHeaders(); });
    QObject::connect(reply, &QNetworkReply::finished, &m_own, [this] {
        if (!m_handedOver)
            onHeaders();
    });
    QObject::connect(reply, &QNetworkReply::errorOccurred, &m_own,
                     [this, reply](QNetworkReply::NetworkError) {
                         if (!m_handedOver)
                             failInitialise(networkFailureWords(reply->error(), reply->errorString()));
                     });
    // Ends with the player's own text on failure; destroying the player ends it too, so the
    // caller's wait never hangs.
    co_await ready;
}

void QtVideoPlayer::onHeaders() {
    if (m_handedOver)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (m_reply->isFinished())
            failInitialise(networkFailureWords(m_reply->error(), m_reply->errorString()));
        return; // headers not here yet
    }
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        failInitialise(QStringLiteral("máy chủ trả về mã %1").arg(code));
        return;
    }
    m_handedOver = true;
    if (!playsOnlyFromASeekableDevice) {
        m_parts->player.setSourceDevice(m_reply, m_address);
        return;
    }
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!known || length <= 0) {
        failInitialise(QStringLiteral("máy chủ không cho biết độ dài của video"));
        return;
    }
    if (length > largestHeldVideo) {
        failInitialise(QStringLiteral("video quá lớn để phát trong app (%1 MB)").arg(length / 1'000'000));
        return;
    }
    m_parts->seekable = std::make_unique<SeekableReply>(m_reply, length);
    m_parts->player.setSourceDevice(m_parts->seekable.get(), m_address);
}

void QtVideoPlayer::onMediaStatus(QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
        status == QMediaPlayer::BufferingMedia)
        succeed();
    else if (status == QMediaPlayer::EndOfMedia && m_ended)
        m_ended();
    else if (status == QMediaPlayer::InvalidMedia)
        failInitialise(playerFailureWords(m_parts->player.error(), m_parts->player.errorString()));
}

void QtVideoPlayer::failInitialise(const QString& text) {
    if (!m_ready || m_ready->future().isFinished())
        return;
    m_ready->setException(std::make_exception_ptr(UserFacingError(text)));
    m_ready->finish();
}

void QtVideoPlayer::succeed() {
    if (!m_ready || m_ready->future().isFinished())
        return;
    m_ready->finish();
}

void QtVideoPlayer::play() {
    m_parts->player.play();
}

void QtVideoPlayer::pause() {
    m_parts->player.pause();
}

bool QtVideoPlayer::isPlaying() const {
    return m_parts->player.playbackState() == QMediaPlayer::PlayingState;
}

QWidget* QtVideoPlayer::pictureView() {
    if (!m_picture)
        m_picture = new VideoPicture(&m_parts->frames);
    return m_picture;
}

} // namespace quilvo
