/*
 * Shows a whole AppRoot over a fake service and checks when its startup check begins and when
 * messages reach the bar. A new fixture per test supplies the context, whose monitor outlives the
 * roots built on it. The gate stays in its checking stage until the root is shown. Messages come
 * either from the monitor through a sink or from a screen through showMessage.
 */
#include "app_fixture.h"
#include "shell/app_root.h"
#include "shell/startup_gate.h"
#include "test_main.h"
#include "ui/message_bar.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace quilvo;

class TestAppRoot : public QObject {
    Q_OBJECT
    std::unique_ptr<quilvo::test::AppFixture> m_app;

    static QLabel* messageBar(QWidget* root) {
        return root->findChild<QLabel*>(QStringLiteral("messageBar"));
    }

private slots:
    void init() { m_app = std::make_unique<quilvo::test::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void monitorMessagesShowWhileMounted() {
        ConnectivityMonitor& monitor = m_app->context.monitor;
        auto root = std::make_unique<AppRoot>(m_app->context);
        root->resize(1180, 760);
        root->show();
        QVERIFY(monitor.hasMessageSink());
        QTRY_COMPARE(root->gate()->stage(), AppStage::offline);

        // A queued task replayed once the service is back: the monitor says so in the bar.
        auto queued = monitor.runOrQueue([]() -> QCoro::Task<> { co_return; });
        // The awaited result is false when the action was put in the queue instead of run, as
        // here, where the gate has just gone offline.
        QVERIFY(!QCoro::waitFor(std::move(queued)));
        monitor.markOnline();
        QLabel* bar = messageBar(root.get());
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Đã đồng bộ 1 tác vụ ✓"));
        // Inside the window, near its bottom edge.
        QVERIFY(root->rect().contains(bar->geometry()));
        QVERIFY(bar->geometry().bottom() > root->height() - 60);
        QTRY_VERIFY(!bar->isVisible()); // gone after its time

        root.reset();
        // The monitor lives on in the context, so the root has to take its sink away when
        // destroyed.
        QVERIFY(!monitor.hasMessageSink());
    }

    void checkStartsWithTheFirstFrame() {
        using namespace std::chrono_literals;
        AppRoot root(m_app->context);
        root.resize(1180, 760);
        // Built but not yet on screen: the splash minimum has not started counting.
        QTest::qWait(3 * int(m_app->context.timings.splashMinimum.count()));
        QCOMPARE(root.gate()->stage(), AppStage::checking);
        QCOMPARE(m_app->service.count("GET", "/api/ping"), 0);

        // Started before show(), so the measured time cannot come out shorter than the splash's
        // own.
        QElapsedTimer visible;
        visible.start();
        root.show();
        QTRY_COMPARE(root.gate()->stage(), AppStage::offline);
        QVERIFY(visible.elapsed() >= m_app->context.timings.splashMinimum.count());
        QVERIFY(m_app->service.count("GET", "/api/ping") >= 1);
    }

    void screensMessagesOnlyWhileShown() {
        AppRoot root(m_app->context);
        root.resize(1180, 760);
        root.show();
        auto* screen = new QWidget(root.gate());
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        screen->show();
        QLabel* bar = messageBar(&root);

        screen->hide();
        showMessage(screen, QStringLiteral("không được hiện"));
        QVERIFY(!bar->isVisible());
        showMessage(nullptr, QStringLiteral("không được hiện"));
        QVERIFY(!bar->isVisible());

        screen->show();
        showMessage(screen, QStringLiteral("Đã copy link chia sẻ ✓"));
        // No event loop runs in between, so showMessage must put the bar up before it returns.
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Đã copy link chia sẻ ✓"));
    }
};

QUILVO_TEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
