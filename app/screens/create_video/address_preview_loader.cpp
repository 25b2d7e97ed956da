/*
 * Fetches the start of an address and turns it into a small image or a line saying why there is
 * none. A failed request or an unexpected HTTP status ends both kinds early; after that a picture
 * is decoded whole, while a video must first pass the MP4 check and then have its first frame
 * taken. Picture decoding and poster scaling run through QtConcurrent and are awaited, so the
 * calling thread stays free.
 */
#include "screens/create_video/address_preview_loader.h"

#include "core/mp4_layout.h"
#include "platform/video_frames.h"
#include "screens/create_video/preview_picture.h"
#include "service/outside_fetch.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>
#include <exception>

namespace quilvo {

namespace {

QImage scaledToFit(const QImage& image, QSize box) {
    // Fits the image inside the box without distorting it: 1920 by 1080 in a 160 by 96 box becomes
    // 160 by 90. Smaller images are enlarged the same way.
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString httpLine(PreviewKind kind, int status) {
    return (kind == PreviewKind::picture ? QStringLiteral("Không tải được ảnh (HTTP %1)")
                                         : QStringLiteral("Không tải được video (HTTP %1)"))
        .arg(status);
}

} // namespace

QCoro::Task<PreviewOutcome> loadPreview(PreviewKind kind, QString address, QSize box, Millis timeLimit,
                                        VideoFrames* frames, QPointer<QObject> abandonWith) {
    PreviewOutcome outcome;
    const bool picture = kind == PreviewKind::picture;
    // For a picture the byte limit is also the largest size previewed, since it has to arrive
    // whole; a video needs only its opening bytes.
    OutsideRequest request{QUrl(address.trimmed()), picture ? picturePreviewBytes : videoPreviewBytes,
                           !picture, timeLimit, abandonWith};
    const OutsideStart start = co_await fetchOutsideStart(request);
    if (!start.answered) {
        outcome.line =
            (picture ? QStringLiteral("Không tải được ảnh: %1") : QStringLiteral("Không tải được video: %1"))
                .arg(start.failure);
        co_return outcome;
    }
    // 206 is the partial-content answer to a request for a range of bytes, as good as 200 here.
    // Anything else, such as 404, puts its number in the line.
    if (start.status != 200 && start.status != 206) {
        outcome.line = httpLine(kind, start.status);
        co_return outcome;
    }
    if (picture) {
        if (!start.whole) {
            outcome.line = QStringLiteral("Ảnh lớn hơn 10 MB nên không xem trước được");
            co_return outcome;
        }
        QFuture<PreviewPicture> decoding = QtConcurrent::run(decodePreviewPicture, start.bytes, box);
        PreviewPicture decoded = co_await decoding;
        outcome.picture = std::move(decoded.image);
        outcome.line = std::move(decoded.line);
        co_return outcome;
    }
    // Only a file whose index comes first goes on to the decoder. The index says where the frames
    // are, so when it stands at the end, the opening bytes are not enough to find one.
    switch (mp4Start(start.bytes)) {
    case Mp4Start::notMp4:
        outcome.line = QStringLiteral("Địa chỉ này không phải video MP4");
        co_return outcome;
    case Mp4Start::indexAtEnd:
        outcome.line =
            QStringLiteral("Video này để phần mục lục ở cuối tệp nên không có khung hình xem trước");
        co_return outcome;
    case Mp4Start::cutShort:
        outcome.line = QStringLiteral("Không đọc được khung hình đầu");
        co_return outcome;
    case Mp4Start::indexFirst:
        break;
    }
    if (!frames) {
        outcome.line = QStringLiteral("Không đọc được khung hình đầu");
        co_return outcome;
    }
    // Covers the call as well as both awaits, so a failure in decoding or in scaling ends as a
    // line and does not reach the caller.
    try {
        QCoro::Task<QImage> poster = frames->firstFrame(start.bytes);
        const QImage frame = co_await std::move(poster);
        QFuture<QImage> scaling = QtConcurrent::run(scaledToFit, frame, box);
        outcome.picture = co_await scaling;
    } catch (const std::exception&) {
        // The decoder's own words are not the user's: the line says what it means to them.
        outcome.line = QStringLiteral("Không đọc được khung hình đầu");
    }
    co_return outcome;
}

} // namespace quilvo
