#pragma once

#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace quilvo {

// The picture of a playing video: the latest frame of its own sink, drawn to fit on black.
// QVideoWidget is not used because it replaces its sink when it is first shown; Qt 6.4's GStreamer
// player then has to restart the stream, which it cannot do with a stream it cannot seek in (an
// open network reply), and the video stops for good after its first frames.
class VideoPicture : public QWidget {
public:
    explicit VideoPicture(QWidget* parent = nullptr);

    QVideoSink* videoSink() { return &m_sink; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink m_sink;
    QVideoFrame m_frame;
};

} // namespace quilvo
