#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace quilvo {

// Byte ranges of a file, [first, end) each, kept sorted, apart and merged where they touch.
class ByteRanges {
public:
    struct Range {
        qint64 first = 0;
        qint64 end = 0;
        bool operator==(const Range&) const = default;
    };

    ByteRanges() = default;
    ByteRanges(std::initializer_list<Range> ranges);

    void add(qint64 first, qint64 end);
    const std::vector<Range>& ranges() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.empty(); }
    qint64 covered() const;
    // Where the range holding `position` ends; `position` itself when none holds it.
    qint64 endOfRangeAt(qint64 position) const;
    // What of [0, total) is not covered, in order.
    std::vector<Range> missing(qint64 total) const;
    bool operator==(const ByteRanges&) const = default;

private:
    std::vector<Range> m_ranges;
};

// What an interrupted download needs to ask for only what is missing: the validator of the
// response it came from (its strong ETag, else its Last-Modified), the whole file's length and,
// for a file fetched in parts, which ranges of the ".tmp" hold their bytes (without them, the
// ".tmp" holds the start of the file, as long as it is). Kept in a small side file beside the
// ".tmp", "<target>.tmp.resume", replaced whole on every write and removed with the ".tmp".
struct ResumePoint {
    QByteArray validator;
    qint64 length = 0;
    std::optional<ByteRanges> done;
};

QString resumeFilePath(const QString& temporaryPath);
std::optional<ResumePoint> readResumePoint(const QString& temporaryPath);
// False when the side file could not be written (the download then simply cannot resume). Safe
// from any thread; a process ended at any moment leaves the old side file or the new one.
bool writeResumePoint(const QString& temporaryPath, const ResumePoint& point);
void forgetResumePoint(const QString& temporaryPath);
// A ".tmp" that can never become the file: gone, with what would resume it.
void discardDownload(const QString& temporaryPath);
// The failure of a download the disk would not take (`reason`, the file system's words); what
// arrived stays for the next run.
QString diskRefusedText(const QString& label, const QString& reason);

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
