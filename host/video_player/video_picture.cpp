/*
 * Keeps the latest frame the sink delivers and draws it when Qt next paints, so frames that arrive
 * faster than paints replace one another.
 */
#include "video_player/video_picture.h"

#include <QPainter>
#include <QVideoSink>

namespace quilvo {

VideoPicture::VideoPicture(QVideoSink* frames, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted, black around the picture
    connect(frames, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        update();
    });
}

void VideoPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until a valid frame arrives the widget must still fill itself, since Qt clears nothing
    // behind an opaque one.
    if (!m_frame.isValid()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::black;
    options.aspectRatioMode = Qt::KeepAspectRatio;
    m_frame.paint(&painter, QRectF(rect()), options);
}

} // namespace quilvo
