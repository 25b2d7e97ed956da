#pragma once

#include <QByteArray>
#include <QString>

namespace quilvo {

// Addresses fixed when the program is built (CMake cache variables).
struct BuildSettings {
    QString defaultBaseUrl; // service origin without a trailing "/"
    QString webSiteUrl;
    // The local engine's download sites, each an origin without a trailing "/".
    QString sevenZipSite;
    QString releaseSite;
    QString modelHub;
    // The only 7-Zip console extractor the program will run once downloaded: lower-case hex SHA-256.
    QByteArray extractorSha256;

    static BuildSettings fromBuild();
};

} // namespace quilvo
