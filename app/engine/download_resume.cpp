#include "engine/download_resume.h"

#include <QFile>
#include <QSaveFile>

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

} // namespace

QString resumeFilePath(const QString& temporaryPath) {
    return temporaryPath + QStringLiteral(".resume");
}

std::optional<ResumePoint> readResumePoint(const QString& temporaryPath) {
    QFile file(resumeFilePath(temporaryPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return std::nullopt;
    // Two lines: the validator, then the length.
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0].isEmpty())
        return std::nullopt;
    const std::optional<qint64> length = digits(lines[1]);
    if (!length || *length <= 0)
        return std::nullopt;
    return ResumePoint{lines[0], *length};
}

bool writeResumePoint(const QString& temporaryPath, const ResumePoint& point) {
    if (point.validator.isEmpty() || point.validator.contains('\n') || point.length <= 0)
        return false;
    QSaveFile file(resumeFilePath(temporaryPath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(point.validator + '\n' + QByteArray::number(point.length) + '\n');
    return file.commit();
}

void forgetResumePoint(const QString& temporaryPath) {
    QFile::remove(resumeFilePath(temporaryPath));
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
    const QByteArray spec = text.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    const qsizetype slash = spec.indexOf('/');
    if (dash <= 0 || slash <= dash)
        return std::nullopt;
    const auto first = digits(QByteArrayView(spec).first(dash));
    const auto last = digits(QByteArrayView(spec).sliced(dash + 1, slash - dash - 1));
    const auto total = digits(QByteArrayView(spec).sliced(slash + 1));
    if (!first || !last || !total || *first > *last || *last >= *total)
        return std::nullopt;
    return ContentRange{*first, *last, *total};
}

} // namespace quilvo
