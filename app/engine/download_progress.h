#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace quilvo {

// One progress line of a download: the exact fraction and its message.
struct ProgressLine {
    double fraction = 0;
    QString message;
};

// Turns bytes received into progress lines: only at even whole percentages, never the same one
// twice, at most 51 lines for a file whose size was right.
class DownloadProgress {
public:
    // `total`: the declared length, or the expected size when none was declared.
    DownloadProgress(QString label, qint64 total);

    // The line to report now that `received` bytes are in, if any.
    std::optional<ProgressLine> advance(qint64 received);

private:
    QString m_label;
    qint64 m_total;
    qint64 m_lastPct = -1;
};

// "<label> — 42% (0.01 / 2.05 GB)": decimal gigabytes with two decimals, a tie going up.
QString downloadProgressMessage(const QString& label, qint64 pct, qint64 received, qint64 total);

// Bytes as decimal gigabytes with exactly two decimals, a tie going up (125,000,000 → "0.13").
QString gigabytesText(qint64 bytes);

} // namespace quilvo
