#pragma once

#include "platform/url_launcher.h"

namespace quilvo {

// Hands addresses to the desktop (the default browser for web pages).
class QtUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override;
    bool launch(const QUrl& url, Mode mode) override;
};

} // namespace quilvo
