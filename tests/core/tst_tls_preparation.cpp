// The TLS backend made ready off the calling thread: the window's thread keeps going meanwhile,
// and an encrypted connection's set-up afterwards finds everything there.

#include "core/tls_preparation.h"
#include "heartbeat.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QTest>

using namespace quilvo;

class TestTlsPreparation : public QObject {
    Q_OBJECT

private slots:
    void preparesOffTheCallingThread() {
        test::Heartbeat heartbeat;
        const QFuture<void> ready = prepareTls();
        QTRY_VERIFY_WITH_TIMEOUT(ready.isFinished(), 30000);
        QVERIFY2(heartbeat.longestGapMs() < 500,
                 qPrintable(QStringLiteral("the thread stopped for %1 ms").arg(heartbeat.longestGapMs())));
        // What the first connection asks for is ready: taking it does not stop this thread.
        QElapsedTimer clock;
        clock.start();
        const QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QVERIFY2(clock.elapsed() < 500, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QVERIFY(!configuration.isNull());
        // Prepared again, it ends too.
        const QFuture<void> again = prepareTls();
        QTRY_VERIFY(again.isFinished());
    }
};

QUILVO_TEST_GUILESS_MAIN(TestTlsPreparation)
#include "tst_tls_preparation.moc"
