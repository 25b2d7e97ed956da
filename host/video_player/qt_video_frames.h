#pragma once

#include "platform/video_frames.h"

namespace quilvo {

// The first picture of a video in memory: GStreamer's own decoder on a worker thread where Qt's
// player is GStreamer's, elsewhere Qt Multimedia's player stopped at its first picture.
class QtVideoFrames : public VideoFrames {
public:
    QCoro::Task<QImage> firstFrame(QByteArray start) override;

private:
    QCoro::Task<QImage> firstFrameFromPlayer(QByteArray start);
};

} // namespace quilvo
