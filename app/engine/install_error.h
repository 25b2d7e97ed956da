#pragma once

#include <QString>
#include <filesystem>
#include <stdexcept>

namespace quilvo {

// A failure of the engine installation whose text is a complete Vietnamese sentence, shown as it is.
class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& message)
        : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};

// A failed file or folder operation, its reason in words; the installer adds what it was doing.
[[noreturn]] inline void fail(const QString& reason) {
    throw std::runtime_error(reason.toStdString());
}

// A path for std::filesystem, whatever its characters (UTF-16, as Windows names files).
inline std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace quilvo
