#pragma once

#include "core/user_facing_error.h"

#include <QString>
#include <filesystem>

namespace quilvo {

// A failure of the engine installation whose text is a complete Vietnamese sentence, shown as it is.
class InstallError : public UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

// A path for std::filesystem, whatever its characters (UTF-16, as Windows names files).
inline std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace quilvo
