#include "engine/download_resume.h"

#include "engine/install_error.h"

#include <QFile>
#include <algorithm>
#include <filesystem>

namespace quilvo {

namespace {

// A whole non-negative decimal number with no sign, spaces or leading "+"; nothing otherwise.
std::optional<qint64> digits(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "first-last" (inclusive, as in HTTP) into a range.
std::optional<ByteRanges::Range> parseRange(QByteArrayView text) {
    const qsizetype dash = text.indexOf('-');
    if (dash <= 0)
        return std::nullopt;
    const auto first = digits(text.first(dash));
    const auto last = digits(text.sliced(dash + 1));
    if (!first || !last || *last < *first)
        return std::nullopt;
    return ByteRanges::Range{*first, *last + 1};
}

} // namespace

ByteRanges::ByteRanges(std::initializer_list<Range> ranges) {
    for (const Range& range : ranges)
        add(range.first, range.end);
}

void ByteRanges::add(qint64 first, qint64 end) {
    if (end <= first)
        return;
    // Everything that touches [first, end) merges into it.
    auto from = std::lower_bound(m_ranges.begin(), m_ranges.end(), first,
                                 [](const Range& range, qint64 at) { return range.end < at; });
    auto to = from;
    while (to != m_ranges.end() && to->first <= end) {
        first = std::min(first, to->first);
        end = std::max(end, to->end);
        ++to;
    }
    from = m_ranges.erase(from, to);
    m_ranges.insert(from, Range{first, end});
}

qint64 ByteRanges::covered() const {
    qint64 sum = 0;
    for (const Range& range : m_ranges)
        sum += range.end - range.first;
    return sum;
}

qint64 ByteRanges::endOfRangeAt(qint64 position) const {
    for (const Range& range : m_ranges)
        if (range.first <= position && position < range.end)
            return range.end;
    return position;
}

std::vector<ByteRanges::Range> ByteRanges::missing(qint64 total) const {
    std::vector<Range> gaps;
    qint64 at = 0;
    for (const Range& range : m_ranges) {
        if (range.first >= total)
            break;
        if (range.first > at)
            gaps.push_back({at, range.first});
        at = std::max(at, range.end);
    }
    if (at < total)
        gaps.push_back({at, total});
    return gaps;
}

QString resumeFilePath(const QString& temporaryPath) {
    return temporaryPath + QStringLiteral(".resume");
}

std::optional<ResumePoint> readResumePoint(const QString& temporaryPath) {
    QFile file(resumeFilePath(temporaryPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return std::nullopt;
    // The validator, the length, and for a file fetched in parts "done" with its ranges.
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0].isEmpty())
        return std::nullopt;
    const std::optional<qint64> length = digits(lines[1]);
    if (!length || *length <= 0)
        return std::nullopt;
    ResumePoint point{lines[0], *length, std::nullopt};
    if (lines.size() > 2 && !lines[2].isEmpty()) {
        const QList<QByteArray> words = lines[2].split(' ');
        if (words[0] != "done")
            return std::nullopt;
        ByteRanges done;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const auto range = parseRange(words[i]);
            if (!range || range->end > *length)
                return std::nullopt; // a side file we did not write: trust none of it
            done.add(range->first, range->end);
        }
        point.done = done;
    }
    return point;
}

bool writeResumePoint(const QString& temporaryPath, const ResumePoint& point) {
    if (point.validator.isEmpty() || point.validator.contains('\n') || point.length <= 0)
        return false;
    QByteArray text = point.validator + '\n' + QByteArray::number(point.length) + '\n';
    if (point.done) {
        text += "done";
        for (const ByteRanges::Range& range : point.done->ranges())
            text += ' ' + QByteArray::number(range.first) + '-' + QByteArray::number(range.end - 1);
        text += '\n';
    }
    // Written beside it, then renamed over it: a process killed at any moment leaves one whole
    // side file. Not synced to the disk: a parted file is written every few megabytes, and a
    // sync would wait for the whole download's unwritten pages.
    const QString path = resumeFilePath(temporaryPath);
    const QString next = path + QStringLiteral(".new");
    {
        QFile file(next);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
            !file.flush()) {
            // A full disk: nothing half-written stays beside the .tmp.
            file.close();
            QFile::remove(next);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(fsPath(next), fsPath(path), error);
    if (error)
        QFile::remove(next);
    return !error;
}

void forgetResumePoint(const QString& temporaryPath) {
    QFile::remove(resumeFilePath(temporaryPath));
    QFile::remove(resumeFilePath(temporaryPath) + QStringLiteral(".new"));
}

void discardDownload(const QString& temporaryPath) {
    QFile::remove(temporaryPath);
    forgetResumePoint(temporaryPath);
}

QString diskRefusedText(const QString& label, const QString& reason) {
    return QStringLiteral("Không ghi được %1 vào ổ đĩa (%2) — phần đã tải vẫn được giữ; "
                          "giải phóng chỗ trống rồi cài lại.")
        .arg(label, reason);
}

QByteArray resumeValidator(const QByteArray& etag, const QByteArray& lastModified) {
    QByteArray tag = etag.trimmed();
    if (tag.startsWith('"') && tag.endsWith('"') && tag.size() >= 2)
        return tag;
    QByteArray date = lastModified.trimmed();
    if (!date.isEmpty() && !date.contains('\n') && !date.contains('\r'))
        return date;
    return {};
}

std::optional<ContentRange> parseContentRange(const QByteArray& value) {
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes "))
        return std::nullopt;
    const QByteArray range = text.mid(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    const qsizetype slash = range.indexOf('/');
    if (dash <= 0 || slash <= dash)
        return std::nullopt;
    const auto first = digits(QByteArrayView(range).first(dash));
    const auto last = digits(QByteArrayView(range).sliced(dash + 1, slash - dash - 1));
    const auto total = digits(QByteArrayView(range).sliced(slash + 1));
    if (!first || !last || !total || *first > *last || *last >= *total)
        return std::nullopt;
    return ContentRange{*first, *last, *total};
}

} // namespace quilvo
