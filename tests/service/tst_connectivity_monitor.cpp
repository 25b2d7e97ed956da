#include "async.h"
#include "fake_service.h"
#include "service/connectivity_monitor.h"
#include "service/settings_store.h"
#include "test_context.h"
#include "test_main.h"

#include <QCoro/QCoroTimer>
#include <QTest>

using namespace quilvo;
using namespace std::chrono_literals;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::settle;

namespace {

const FakeResponse down = FakeResponse::json(503, "{\"ok\":false}");
const FakeResponse up = FakeResponse::json(200, "{\"ok\":true}");

// A queued user action: waits a little, logs its name, and fails when asked to.
QCoro::Task<> step(QStringList* log, QString name, bool fail) {
    co_await QCoro::sleepFor(20ms);
    log->append(name);
    if (fail)
        throw std::runtime_error("failed: " + name.toStdString());
}

ConnectivityMonitor::Action stepAction(QStringList* log, const QString& name, bool fail) {
    return [log, name, fail] { return step(log, name, fail); };
}

} // namespace

class TestConnectivityMonitor : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    quilvo::test::CountingFeedback m_feedback;
    QStringList m_states; // "online/offline flushing queue" at each notification
    QStringList m_messages;

    std::unique_ptr<ConnectivityMonitor> makeMonitor(Millis probePeriod) {
        Timings timings = quilvo::test::shortTimings();
        timings.probePeriod = probePeriod;
        auto monitor = std::make_unique<ConnectivityMonitor>(*m_settings, timings, &m_feedback);
        ConnectivityMonitor* raw = monitor.get();
        connect(raw, &ConnectivityMonitor::changed, this, [this, raw] {
            m_states << QStringLiteral("%1 %2 %3")
                            .arg(raw->online() ? "online" : "offline")
                            .arg(raw->flushing() ? "flushing" : "idle")
                            .arg(raw->queueLength());
        });
        monitor->setMessageSink([this](const QString& text) { m_messages << text; });
        return monitor;
    }

private slots:
    void init() {
        m_service = std::make_unique<FakeService>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings =
            std::make_unique<SettingsStore>(quilvo::test::writeSettingsFile(*m_dir, m_service->baseUrl()),
                                            QStringLiteral("http://127.0.0.1:1"));
        m_feedback.count = 0;
        m_states.clear();
        m_messages.clear();
    }

    void repeatedMarkOfflineKeepsOneTimerAndProbesEachTime() {
        m_service->on("GET", "/api/ping", down);
        auto monitor = makeMonitor(60s); // no tick during the test: only the immediate probes
        monitor->markOffline();
        monitor->markOffline();
        monitor->markOffline();
        QVERIFY(!monitor->online());
        QVERIFY(monitor->probing());
        QCOMPARE(m_states, QStringList{"offline idle 0"});
        QTRY_COMPARE(m_service->count("GET", "/api/ping"), 3);
        QTRY_COMPARE(m_service->openConnections(), 0); // every probe has ended
        QCOMPARE(m_service->count("GET", "/api/ping"), 3);
        QVERIFY(!monitor->online());
    }

    void periodicProbeBringsTheServiceBack() {
        m_service->on("GET", "/api/ping", down);
        auto monitor = makeMonitor(50ms);
        monitor->markOffline();
        QTRY_VERIFY(m_service->count("GET", "/api/ping") >= 3); // the timer keeps probing
        QVERIFY(!monitor->online());

        m_service->on("GET", "/api/ping", up);
        QTRY_VERIFY(monitor->online());
        QVERIFY(!monitor->probing());
        QCOMPARE(m_feedback.count, 1);
        QCOMPARE(m_states, (QStringList{"offline idle 0", "online idle 0"}));
        // The probes go to the stored base URL, without a cookie.
        QVERIFY(!m_service->requests().constLast().hasHeader("Cookie"));

        const int pings = m_service->count("GET", "/api/ping");
        monitor->markOnline(); // already online: nothing happens
        QCOMPARE(m_states.size(), 2);
        QCOMPARE(m_feedback.count, 1);
        // No timer is left to probe; at most a probe already in flight ends.
        QVERIFY(!monitor->probing());
        QTRY_COMPARE(m_service->openConnections(), 0);
        QVERIFY(m_service->count("GET", "/api/ping") <= pings + 1);
    }

    void queuedTasksReplayInOrder_data() {
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("secondFails");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both succeed") << false << false << QStringList{"Đã đồng bộ 2 tác vụ ✓"};
        QTest::newRow("first fails") << true << false << QStringList{"Đã đồng bộ 1 tác vụ ✓"};
        QTest::newRow("both fail") << true << true << QStringList{};
    }

    void queuedTasksReplayInOrder() {
        QFETCH(bool, firstFails);
        QFETCH(bool, secondFails);
        QFETCH(QStringList, messages);
        m_service->on("GET", "/api/ping", down);
        auto monitor = makeMonitor(60s);
        monitor->markOffline();
        QStringList log;
        QCOMPARE(*settle(monitor->runOrQueue(stepAction(&log, "first", firstFails))).value, false);
        QCOMPARE(*settle(monitor->runOrQueue(stepAction(&log, "second", secondFails))).value, false);
        QCOMPARE(monitor->queueLength(), 2);
        QVERIFY(log.isEmpty());

        // Another screen's successful load reports the service back.
        monitor->markOnline();
        QTRY_COMPARE(monitor->queueLength(), 0);
        QTRY_VERIFY(!monitor->flushing());
        QCOMPARE(log, (QStringList{"first", "second"}));
        QCOMPARE(m_messages, messages);
        QCOMPARE(m_states, (QStringList{"offline idle 0", "offline idle 1", "offline idle 2", "online idle 2",
                                        "online flushing 2", "online flushing 1", "online flushing 0",
                                        "online idle 0"}));
    }

    void runOrQueueWhileOnlineRunsAndPassesFailureOn() {
        auto monitor = makeMonitor(60s);
        QStringList log;
        QCOMPARE(*settle(monitor->runOrQueue(stepAction(&log, "ok", false))).value, true);
        const auto failed = settle(monitor->runOrQueue(stepAction(&log, "broken", true)));
        QCOMPARE(QString::fromStdString(failed.errorAs<std::runtime_error>()->what()), "failed: broken");
        QCOMPARE(log, (QStringList{"ok", "broken"}));
        QCOMPARE(monitor->queueLength(), 0);
        QVERIFY(m_states.isEmpty());
        QCOMPARE(m_service->count("GET", "/api/ping"), 0);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestConnectivityMonitor)
#include "tst_connectivity_monitor.moc"
