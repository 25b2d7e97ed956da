#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>

namespace quilvo {

// Makes still pictures of videos: a poster for an address or a row.
class VideoFrames {
public:
    virtual ~VideoFrames() = default;
    // The first picture of a video given by its first bytes (an MP4 whose index comes first;
    // the rest may be missing). Decoded away from the caller's thread; fails with a
    // UserFacingError whose text says why.
    virtual QCoro::Task<QImage> firstFrame(QByteArray start) = 0;
};

} // namespace quilvo
