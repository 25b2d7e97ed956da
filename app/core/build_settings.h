#pragma once

#include <QByteArray>
#include <QString>

namespace quilvo {

// Addresses fixed when the program is built (CMake cache variables).
struct BuildSettings {
    QString defaultBaseUrl; // service origin without a trailing "/"
    QString webSiteUrl;
    // The local engine's download sites, each an origin without a trailing "/".
    QString releaseSite;
    QString modelHub;
    // The 7-Zip console extractor: its path on the release site (a versioned release, whose bytes
    // never change) and the only SHA-256 the program accepts for it, lower-case hex.
    QString extractorPath;
    QByteArray extractorSha256;
    // The ComfyUI archive's SHA-256, lower-case hex; empty when none is pinned.
    QByteArray comfyArchiveSha256;
    // Connections a large engine download may open to one server at once.
    int downloadConnections = 16;

    static BuildSettings fromBuild();
};

} // namespace quilvo
