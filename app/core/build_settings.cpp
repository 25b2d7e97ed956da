#include "core/build_settings.h"

namespace quilvo {

BuildSettings BuildSettings::fromBuild() {
    return BuildSettings{
        QStringLiteral(QUILVO_DEFAULT_BASE_URL),
        QStringLiteral(QUILVO_WEB_SITE_URL),
    };
}

} // namespace quilvo
