/*
 * Hands an address to the launcher only once it has parsed as a URL and the launcher says it can
 * open it.
 */
#include "screens/common/open_address.h"

#include "platform/url_launcher.h"

#include <QUrl>

namespace quilvo {

void openLeniently(UrlLauncher* launcher, const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!launcher || !url.isValid() || url.isEmpty())
        return;
    if (launcher->canLaunch(url))
        launcher->launch(url, UrlLauncher::Mode::externalApplication);
}

} // namespace quilvo
