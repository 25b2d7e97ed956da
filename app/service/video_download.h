#pragma once

#include "core/timings.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>
#include <memory>

namespace quilvo {

// A video fetched into a temporary file (deleted with it).
struct DownloadedVideo {
    int status = 0; // the HTTP status of the answer
    std::unique_ptr<QTemporaryFile> file;
    qint64 bytes = 0;
};

// GETs a video with "Accept: video/mp4" and, when the cookie (trimmed) is not empty, the session
// cookie, following redirects only within the address's origin. The body streams into a
// temporary file with bounded memory, however large the video. Throws a UserFacingError with
// the reason when no complete answer arrives within `limit` (no connection, cut off, time limit)
// or the file cannot be written; any status is an answer.
QCoro::Task<DownloadedVideo> downloadVideo(QUrl address, QString cookie, Millis limit);

// Puts the downloaded bytes at `path` in one step: the file there is replaced only once all of
// them are written. Throws a UserFacingError with the reason.
void saveDownloadedVideo(QFile& video, const QString& path);

} // namespace quilvo
