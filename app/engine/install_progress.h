#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quilvo {

// Step title, fraction of the step (none: it cannot be told) and the detail line.
using ProgressCallback =
    std::function<void(const QString& title, std::optional<double> fraction, const QString& message)>;

// Bytes of the file `label` in so far, of `total` (-1: the size is not known), on every chunk;
// for the speed and time-left line. A new file starts with its own label.
using TransferCallback = std::function<void(const QString& label, qint64 received, qint64 total)>;

// A report handed on when someone listens: a step may run without a listener.
inline void reportProgress(const ProgressCallback& progress, const QString& title,
                           std::optional<double> fraction, const QString& message) {
    if (progress)
        progress(title, fraction, message);
}

} // namespace quilvo
