#pragma once

#include "platform/video_frames.h"

namespace quilvo {

// Qt Multimedia's player on the bytes in memory, stopped at its first picture.
class QtVideoFrames : public VideoFrames {
public:
    QCoro::Task<QImage> firstFrame(QByteArray start) override;
};

} // namespace quilvo
