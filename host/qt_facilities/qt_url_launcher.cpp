#include "qt_facilities/qt_url_launcher.h"

#include <QDesktopServices>

namespace quilvo {

bool QtUrlLauncher::canLaunch(const QUrl& url) {
    // The desktop cannot be asked which schemes it handles; a browser is always assumed for web
    // addresses, which are the only ones this program opens.
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || url.isLocalFile();
}

bool QtUrlLauncher::launch(const QUrl& url, Mode) {
    // Qt has one way to open an address: the desktop's handler, the browser for web pages.
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace quilvo
