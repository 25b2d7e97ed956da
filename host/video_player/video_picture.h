#pragma once

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace quilvo {

// The picture of a playing video: the latest frame of the player's sink, drawn to fit on black.
// QVideoWidget is not used because it replaces its sink when it is first shown; Qt 6.4's GStreamer
// player then has to restart the stream, which it cannot do with a stream it cannot seek in (an
// open network reply), and the video stops for good after its first frames.
// The sink stays the player's: either may go first (the frame drawn last stays).
class VideoPicture : public QWidget {
public:
    explicit VideoPicture(QVideoSink* frames, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoFrame m_frame;
};

} // namespace quilvo
