#include "core/tls_preparation.h"

#include <QPromise>
#include <QThreadPool>
#include <QtNetwork/qtnetworkglobal.h> // QT_CONFIG(ssl)
#include <memory>

#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace quilvo {

QFuture<void> prepareTls() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> ready = promise->future();
    QThreadPool::globalInstance()->start([promise] {
#if QT_CONFIG(ssl)
        // The first default configuration starts the backend and loads the root certificates
        // into it, once for the process.
        (void)QSslConfiguration::defaultConfiguration();
#endif
        promise->finish();
    });
    return ready;
}

} // namespace quilvo
