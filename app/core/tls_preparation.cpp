#include "core/tls_preparation.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtNetwork/qtnetworkglobal.h> // QT_CONFIG(ssl)

#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace quilvo {

QFuture<void> prepareTls() {
    return QtConcurrent::run([] {
#if QT_CONFIG(ssl)
        // The first default configuration starts the backend and loads the root certificates
        // into it, once for the process.
        (void)QSslConfiguration::defaultConfiguration();
#endif
    });
}

} // namespace quilvo
