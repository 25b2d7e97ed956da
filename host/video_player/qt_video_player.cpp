#include "video_player/qt_video_player.h"

#include "core/failure_words.h"
#include "core/user_facing_error.h"
#include "video_player/seekable_reply.h"
#include "video_player/video_picture.h"

#include <QCoro/QCoroFuture>
#include <QLoggingCategory>
#include <QNetworkReply>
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
    , m_headers(std::move(headers)) {
    m_player.setAudioOutput(&m_audio);
    m_player.setVideoOutput(&m_frames);
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                     [this](QMediaPlayer::MediaStatus status) { onMediaStatus(status); });
    // Kept once: a video played through gives its poster from it. Converted after the frame's
    // signal has returned: GStreamer's renderer waits only 300 ms for the window's thread to take a
    // frame and ends the stream with an error when it waits longer, and the first conversion may
    // first set up a graphics context.
    QObject::connect(&m_frames, &QVideoSink::videoFrameChanged, &m_player, [this](const QVideoFrame& frame) {
        if (!m_firstPicture.isNull() || !frame.isValid() || m_firstPicturePending)
            return;
        m_firstPicturePending = true;
        QMetaObject::invokeMethod(
            &m_player,
            [this, frame] {
                m_firstPicture = frame.toImage();
                m_firstPicturePending = false;
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                     [this](QMediaPlayer::Error error, const QString& text) {
                         if (error != QMediaPlayer::NoError)
                             failInitialise(playerFailureWords(error, text));
                     });
}

QtVideoPlayer::~QtVideoPlayer() {
    failInitialise(QStringLiteral("trình phát đã đóng"));
    // The output goes first: a frame on its way would otherwise hold the stop for up to 300 ms,
    // waiting for this thread.
    m_player.setVideoOutput(nullptr);
    m_player.stop();
    m_player.setSourceDevice(nullptr);
    m_seekable.reset();
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        delete m_reply;
    }
    // A picture view nobody took is ours to delete; one placed in a page stays with the page.
    if (m_picture && !m_picture->parent())
        delete m_picture;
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
    m_reply = m_network.get(request);
    // The player reads as it plays; without a bound the reply would hold whatever the server
    // sends ahead of it (a whole long or endless answer).
    m_reply->setReadBufferSize(readAhead);
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, [this] { onHeaders(); });
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] {
        if (!m_handedOver)
            onHeaders();
    });
    QObject::connect(m_reply, &QNetworkReply::errorOccurred, m_reply, [this](QNetworkReply::NetworkError) {
        if (!m_handedOver)
            failInitialise(networkFailureWords(m_reply->error(), m_reply->errorString()));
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
        m_player.setSourceDevice(m_reply, m_address);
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
    m_seekable = std::make_unique<SeekableReply>(m_reply, length);
    m_player.setSourceDevice(m_seekable.get(), m_address);
}

void QtVideoPlayer::onMediaStatus(QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
        status == QMediaPlayer::BufferingMedia)
        succeed();
    else if (status == QMediaPlayer::EndOfMedia && m_ended)
        m_ended();
    else if (status == QMediaPlayer::InvalidMedia)
        failInitialise(playerFailureWords(m_player.error(), m_player.errorString()));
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
    m_player.play();
}

void QtVideoPlayer::pause() {
    m_player.pause();
}

bool QtVideoPlayer::isPlaying() const {
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

QWidget* QtVideoPlayer::pictureView() {
    if (!m_picture)
        m_picture = new VideoPicture(&m_frames);
    return m_picture;
}

} // namespace quilvo
