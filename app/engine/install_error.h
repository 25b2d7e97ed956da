#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace quilvo {

// Step title, fraction of the step (none: it cannot be told) and the detail line.
using ProgressCallback =
    std::function<void(const QString& title, std::optional<double> fraction, const QString& message)>;

// Bytes of the file `label` in so far, of `total` (-1: the size is not known), on every chunk;
// for the speed and time-left line. A new file starts with its own label.
using TransferCallback = std::function<void(const QString& label, qint64 received, qint64 total)>;

// A failure of the engine installation whose text is a complete Vietnamese sentence, shown as it is.
class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& message)
        : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};

} // namespace quilvo
