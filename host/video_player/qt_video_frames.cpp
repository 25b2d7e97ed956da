#include "video_player/qt_video_frames.h"

#include "core/user_facing_error.h"

#if QUILVO_GST_FIRST_FRAME
#include "video_player/gst_first_frame.h"
#endif

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QMediaPlayer>
#include <QPromise>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent>
#include <memory>
#include <stdexcept>

namespace quilvo {

namespace {

// A player that never shows a picture in time is given up.
constexpr int frameLimitMs = 10'000;

struct FrameWait {
    QPromise<void> promise;
    QImage image;
    QString failure;
    bool settled = false;

    void settle() {
        if (settled)
            return;
        settled = true;
        promise.finish();
    }
};

} // namespace

QtVideoFrames::QtVideoFrames() {
    m_decoders.setMaxThreadCount(2);
}

QCoro::Task<QImage> QtVideoFrames::firstFrame(QByteArray start) {
#if QUILVO_GST_FIRST_FRAME
    // Where the player is GStreamer's, the picture comes from GStreamer alone, on a worker thread:
    // Qt's player would hand each frame to this thread and wait for it.
    QFuture<std::pair<QImage, QString>> decoding = QtConcurrent::run(
        &m_decoders,
        [](const QByteArray& bytes) {
            QString failure;
            QImage picture = gstFirstFrame(bytes, &failure);
            return std::pair{std::move(picture), std::move(failure)};
        },
        std::move(start));
    const auto [picture, failure] = co_await decoding;
    if (picture.isNull())
        throw UserFacingError(failure);
    co_return picture;
#else
    co_return co_await firstFrameFromPlayer(std::move(start));
#endif
}

QCoro::Task<QImage> QtVideoFrames::firstFrameFromPlayer(QByteArray start) {
    auto wait = std::make_shared<FrameWait>();
    wait->promise.start();
    QFuture<void> settled = wait->promise.future();
    // The player decodes on its own threads; only the finished picture comes here.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(start);
    buffer->open(QIODevice::ReadOnly);
    auto player = std::make_unique<QMediaPlayer>();
    auto sink = std::make_unique<QVideoSink>();
    player->setVideoSink(sink.get());
    QObject::connect(sink.get(), &QVideoSink::videoFrameChanged, sink.get(),
                     [wait](const QVideoFrame& frame) {
                         if (wait->settled || !frame.isValid())
                             return;
                         wait->image = frame.toImage();
                         if (!wait->image.isNull())
                             wait->settle();
                     });
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(),
                     [wait](QMediaPlayer::Error error, const QString& text) {
                         if (error == QMediaPlayer::NoError || wait->settled)
                             return;
                         wait->failure = text;
                         wait->settle();
                     });
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                     [wait](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia) {
                             if (wait->failure.isEmpty())
                                 wait->failure = QStringLiteral("không có khung hình nào");
                             wait->settle();
                         }
                     });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &limit, [wait] {
        wait->failure = QStringLiteral("quá thời gian giải mã");
        wait->settle();
    });
    limit.start(frameLimitMs);
    player->setSourceDevice(buffer.get(), QUrl(QStringLiteral("poster.mp4")));
    player->play();
    co_await settled;
    limit.stop();
    // The sink goes first: a frame on its way waits for this thread (up to 300 ms) before the
    // stop can go on, and with no sink nothing waits.
    player->setVideoSink(nullptr);
    player->stop();
    player->setSourceDevice(nullptr);
    if (wait->image.isNull())
        throw UserFacingError(wait->failure);
    co_return wait->image;
}

} // namespace quilvo
