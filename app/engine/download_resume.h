#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quilvo {

// What an interrupted download needs to ask for only the rest: the validator of the response it
// came from (its strong ETag, else its Last-Modified) and the whole file's length. Kept in a
// small side file beside the ".tmp", "<target>.tmp.resume", written atomically and removed with it.
struct ResumePoint {
    QByteArray validator;
    qint64 length = 0;
};

QString resumeFilePath(const QString& temporaryPath);
std::optional<ResumePoint> readResumePoint(const QString& temporaryPath);
// False when the side file could not be written (the download then simply cannot resume).
bool writeResumePoint(const QString& temporaryPath, const ResumePoint& point);
void forgetResumePoint(const QString& temporaryPath);

// A strong ETag (never a weak "W/" one: it does not promise the same bytes), else Last-Modified,
// else nothing.
QByteArray resumeValidator(const QByteArray& etag, const QByteArray& lastModified);

// "bytes <first>-<last>/<total>" of a 206 answer; nothing for any other form (an unknown total
// "*" included).
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = 0;
};
std::optional<ContentRange> parseContentRange(const QByteArray& value);

} // namespace quilvo
