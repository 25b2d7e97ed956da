#pragma once

#include <QUrl>

namespace quilvo {

// Opens addresses outside the program.
class UrlLauncher {
public:
    enum class Mode {
        platformDefault,     // however the system opens such an address
        externalApplication, // always in another program (the default browser for web pages)
    };

    virtual ~UrlLauncher() = default;
    // Whether the system has something that can open the address.
    virtual bool canLaunch(const QUrl& url) = 0;
    // False when nothing was opened.
    virtual bool launch(const QUrl& url, Mode mode) = 0;
};

} // namespace quilvo
