/*
 * Turns byte counts into a speed and time-left line. sample() keeps a sliding window of (time,
 * bytes) pairs for one file, and line() divides the growth between its first and last pair by
 * their time apart.
 */
#include "screens/engine_setup/transfer_rate.h"

#include <cmath>

namespace quilvo {

namespace {
constexpr qint64 windowMs = 5000; // the speed is the average over this long
constexpr qint64 settleMs = 1000; // nothing is shown before a file has run this long
} // namespace

void TransferRate::sample(const QString& label, qint64 received, qint64 total, qint64 nowMs) {
    // A falling byte count means the file began again; keeping the old samples would make the
    // growth negative.
    if (label != m_label || m_samples.empty() || received < m_samples.back().second) {
        m_label = label;
        m_samples.clear();
        m_startMs = nowMs;
    }
    m_total = total;
    m_samples.emplace_back(nowMs, received);
    // Keep one sample at or before the window's start, so the window is always covered.
    while (m_samples.size() > 2 && m_samples[1].first <= nowMs - windowMs)
        m_samples.pop_front();
}

void TransferRate::reset() {
    m_label.clear();
    m_samples.clear();
    m_total = -1;
}

std::optional<QString> TransferRate::line(qint64 nowMs) const {
    if (m_total < 0 || m_samples.size() < 2 || nowMs - m_startMs < settleMs)
        return std::nullopt;
    const auto& [firstMs, firstBytes] = m_samples.front();
    const auto& [lastMs, lastBytes] = m_samples.back();
    // Without growth there is no speed, and the division for the time left would be by zero.
    if (lastMs <= firstMs || lastBytes <= firstBytes)
        return std::nullopt;
    // 50,000,000 bytes in 4000 ms give 12.5 MB/s; 3 GB left then take 240 s, shown as 4 minutes.
    const double speed = double(lastBytes - firstBytes) * 1000.0 / double(lastMs - firstMs);
    const double left = double(std::max<qint64>(0, m_total - lastBytes)) / speed;
    return speedText(speed) + QStringLiteral(" — ") + timeLeftText(left);
}

QString speedText(double bytesPerSecond) {
    if (bytesPerSecond >= 1e6)
        return QStringLiteral("%1 MB/s").arg(bytesPerSecond / 1e6, 0, 'f', 1);
    return QStringLiteral("%1 KB/s").arg(std::max(1.0, std::round(bytesPerSecond / 1e3)), 0, 'f', 0);
}

QString timeLeftText(double seconds) {
    const qint64 whole = std::max<qint64>(1, qint64(std::ceil(seconds)));
    if (whole < 60)
        return QStringLiteral("còn khoảng %1 giây").arg(whole);
    // Rounds up: 61 s is 2 minutes, and 7500 s is 125, shown as 2 hours 5 minutes.
    const qint64 minutes = (whole + 59) / 60;
    if (minutes < 60)
        return QStringLiteral("còn khoảng %1 phút").arg(minutes);
    return QStringLiteral("còn khoảng %1 giờ %2 phút").arg(minutes / 60).arg(minutes % 60);
}

} // namespace quilvo
