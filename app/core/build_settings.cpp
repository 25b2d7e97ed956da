#include "core/build_settings.h"

namespace quilvo {

BuildSettings BuildSettings::fromBuild() {
    return BuildSettings{
        QStringLiteral(QUILVO_DEFAULT_BASE_URL),
        QStringLiteral(QUILVO_WEB_SITE_URL),
        QStringLiteral(QUILVO_RELEASE_SITE),
        QStringLiteral(QUILVO_MODEL_HUB),
        QStringLiteral(QUILVO_EXTRACTOR_PATH),
        QByteArrayLiteral(QUILVO_EXTRACTOR_SHA256),
        QByteArrayLiteral(QUILVO_COMFY_ARCHIVE_SHA256),
        QUILVO_DOWNLOAD_CONNECTIONS,
    };
}

} // namespace quilvo
