#include "engine/download_progress.h"

namespace quilvo {

DownloadProgress::DownloadProgress(QString label, qint64 total)
    : m_label(std::move(label))
    , m_total(total) {}

std::optional<ProgressLine> DownloadProgress::advance(qint64 received) {
    if (m_total <= 0)
        return std::nullopt;
    const double fraction = double(received) / double(m_total);
    // Whole percent in integers: a double product can land just under a whole number.
    const qint64 pct = received * 100 / m_total;
    if (pct == m_lastPct || pct % 2 != 0)
        return std::nullopt;
    m_lastPct = pct;
    return ProgressLine{fraction, downloadProgressMessage(m_label, pct, received, m_total)};
}

QString gigabytesText(qint64 bytes) {
    // Hundredths of a gigabyte, half up.
    const qint64 hundredths = (bytes + 5'000'000) / 10'000'000;
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString downloadProgressMessage(const QString& label, qint64 pct, qint64 received, qint64 total) {
    // One substitution pass: a label holding "%1" stays as it is.
    return QStringLiteral("%1 — %2% (%3 / %4 GB)")
        .arg(label, QString::number(pct), gigabytesText(received), gigabytesText(total));
}

} // namespace quilvo
