#pragma once

#include <QString>

namespace quilvo {

// Addresses fixed when the program is built (CMake cache variables).
struct BuildSettings {
    QString defaultBaseUrl; // service origin without a trailing "/"
    QString webSiteUrl;

    static BuildSettings fromBuild();
};

} // namespace quilvo
