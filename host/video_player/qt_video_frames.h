#pragma once

#include "platform/video_frames.h"

#include <QThreadPool>

namespace quilvo {

// The first picture of a video in memory: GStreamer's own decoder on a worker thread where Qt's
// player is GStreamer's, elsewhere Qt Multimedia's player stopped at its first picture.
class QtVideoFrames : public VideoFrames {
public:
    QtVideoFrames();

    QCoro::Task<QImage> firstFrame(QByteArray start) override;

    // The threads that decode, two at a time. Not Qt's global pool: a video that never gives a
    // frame holds its thread until the time limit, and the window's own painting waits for the
    // global pool's threads (large fills are shared out there).
    QThreadPool& decoders() { return m_decoders; }

private:
    QCoro::Task<QImage> firstFrameFromPlayer(QByteArray start);

    QThreadPool m_decoders; // waits for what it runs when it goes
};

} // namespace quilvo
