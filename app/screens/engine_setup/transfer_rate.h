#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <utility>

namespace quilvo {

// The speed and time left of the file being downloaded, smoothed over the last few seconds so the
// line does not jump: "12.4 MB/s — còn khoảng 4 phút". No line when no figure means anything: in
// a file's first second, for a file of unknown size, or while nothing arrives.
class TransferRate {
public:
    // `received` of `total` bytes (-1: unknown) of the file `label`, at `nowMs` on a steady clock.
    // Another label, or fewer bytes than before, starts a new file.
    void sample(const QString& label, qint64 received, qint64 total, qint64 nowMs);
    // Forget the file: the step that follows is not a download.
    void reset();

    std::optional<QString> line(qint64 nowMs) const;

private:
    QString m_label;
    qint64 m_total = -1;
    qint64 m_startMs = 0;
    std::deque<std::pair<qint64, qint64>> m_samples; // (ms, bytes) over the last window
};

// "12.4 MB/s", "850 KB/s": decimal units, as the download lines count.
QString speedText(double bytesPerSecond);
// "còn khoảng 40 giây", "còn khoảng 4 phút", "còn khoảng 2 giờ 5 phút"; rounded up.
QString timeLeftText(double seconds);

} // namespace quilvo
