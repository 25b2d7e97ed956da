#include "async.h"
#include "core/json.h"
#include "fake_service.h"
#include "monitor_fixture.h"
#include "service/observe_load.h"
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

const std::array<Millis, 5> shortSchedule{40ms, 40ms, 40ms, 40ms, 40ms};

QCoro::Task<Json> succeedingLoad() {
    co_return Json::array();
}

QCoro::Task<Json> failingLoad(int code, Millis after) {
    co_await QCoro::sleepFor(after);
    throw ApiError(code,
                   code == 0 ? QStringLiteral("Không kết nối được tới máy chủ") : QStringLiteral("Lỗi"));
}

// Returns once a timer of `delay`, started now, has fired: any timer of that delay started
// earlier has fired by then too.
void waitPast(Millis delay) {
    bool fired = false;
    QTimer::singleShot(delay, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
}

QCoro::Task<Json> plainFailingLoad() {
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("broken");
}

} // namespace

class TestRetryBackoff : public QObject {
    Q_OBJECT
    std::unique_ptr<quilvo::test::MonitorFixture> m_fx;
    std::unique_ptr<QObject> m_screen;
    QStringList m_messages;
    int m_reloads = 0;

    LoadObserver observer(RetryBackoff& backoff, bool resetOnSuccess = true) {
        return LoadObserver{&m_fx->monitor, &backoff, m_screen.get(),
                            [this](const QString& text) { m_messages << text; }, resetOnSuccess};
    }

private slots:
    void init() {
        m_fx = std::make_unique<quilvo::test::MonitorFixture>();
        m_screen = std::make_unique<QObject>();
        m_messages.clear();
        m_reloads = 0;
    }

    void cleanup() {
        // Let the probes still in flight end against the live service.
        m_fx.reset();
    }

    void sixOfflineFailuresFollowTheSchedule() {
        RetryBackoff backoff([this] { ++m_reloads; }, Timings{}.retrySchedule);
        for (int i = 0; i < 6; ++i) {
            const auto outcome = settle(observeLoad(failingLoad(0, 1ms), observer(backoff)));
            QCOMPARE(outcome.errorAs<ApiError>()->code, 0); // handed on unchanged
        }
        QCOMPARE(
            m_messages,
            (QStringList{"Mất mạng — thử lại sau 15s (lượt 1/5)", "Mất mạng — thử lại sau 30s (lượt 2/5)",
                         "Mất mạng — thử lại sau 60s (lượt 3/5)", "Mất mạng — thử lại sau 60s (lượt 4/5)",
                         "Mất mạng — thử lại sau 60s (lượt 5/5)"}));
        QCOMPARE(backoff.attempts(), 5);
        QVERIFY(backoff.hasPendingRetry()); // the fifth retry still waits; nothing after it
        QVERIFY(!m_fx->monitor.online());
        QCOMPARE(backoff.scheduleNext(), std::nullopt);
        QCOMPARE(m_reloads, 0);
    }

    void retryRunsOnceAndOnlyOneWaits() {
        RetryBackoff backoff([this] { ++m_reloads; }, shortSchedule);
        QCOMPARE(backoff.scheduleNext(), std::optional<Millis>(40ms));
        QCOMPARE(backoff.scheduleNext(), std::optional<Millis>(40ms)); // replaces the first
        // The first would have fired no later than the second, which fires once.
        QTRY_VERIFY(!backoff.hasPendingRetry());
        QCOMPARE(m_reloads, 1);
        QCOMPARE(backoff.attempts(), 2);
    }

    void resetAndCancel() {
        RetryBackoff backoff([this] { ++m_reloads; }, shortSchedule);
        backoff.scheduleNext();
        backoff.scheduleNext();
        backoff.reset(); // a user reload
        QCOMPARE(backoff.attempts(), 0);
        QVERIFY(!backoff.hasPendingRetry());

        backoff.scheduleNext();
        backoff.cancel(); // the screen closes
        QCOMPARE(backoff.attempts(), 1);
        QVERIFY(!backoff.hasPendingRetry());
        waitPast(shortSchedule[0]);
        QCOMPARE(m_reloads, 0);
    }

    void successAfterRetry_data() {
        QTest::addColumn<bool>("resetOnSuccess");
        QTest::addColumn<QString>("nextMessage");
        QTest::newRow("models and pricing reset") << true << "Mất mạng — thử lại sau 15s (lượt 1/5)";
        QTest::newRow("videos keep the count") << false << "Mất mạng — thử lại sau 30s (lượt 2/5)";
    }

    void successAfterRetry() {
        QFETCH(bool, resetOnSuccess);
        QFETCH(QString, nextMessage);
        RetryBackoff backoff([this] { ++m_reloads; }, Timings{}.retrySchedule);
        QVERIFY(settle(observeLoad(failingLoad(0, 1ms), observer(backoff, resetOnSuccess))).error);
        QVERIFY(!m_fx->monitor.online());
        QVERIFY(settle(observeLoad(succeedingLoad(), observer(backoff, resetOnSuccess))).ok());
        QVERIFY(m_fx->monitor.online());
        QCOMPARE(backoff.attempts(), resetOnSuccess ? 0 : 1);
        QVERIFY(settle(observeLoad(failingLoad(0, 1ms), observer(backoff, resetOnSuccess))).error);
        QCOMPARE(m_messages.constLast(), nextMessage);
    }

    void otherFailuresAreLeftToTheScreen_data() {
        QTest::addColumn<int>("code"); // -1: a failure that is not an ApiError
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
        QTest::newRow("wrong shape") << 200;
        QTest::newRow("plain failure") << -1;
    }

    void otherFailuresAreLeftToTheScreen() {
        QFETCH(int, code);
        RetryBackoff backoff([this] { ++m_reloads; }, shortSchedule);
        const auto outcome =
            settle(observeLoad(code < 0 ? plainFailingLoad() : failingLoad(code, 1ms), observer(backoff)));
        if (code >= 0)
            QCOMPARE(outcome.errorAs<ApiError>()->code, code);
        else
            QVERIFY(outcome.errorAs<std::runtime_error>());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(m_fx->monitor.online());
        QVERIFY(!m_fx->monitor.probing());
        QCOMPARE(backoff.attempts(), 0);
    }

    void closedScreenIgnoresTheOutcome() {
        auto backoff = new RetryBackoff([this] { ++m_reloads; }, shortSchedule, m_screen.get());
        auto load = observeLoad(failingLoad(0, 50ms), observer(*backoff));
        m_screen.reset(); // the tab is closed while the load waits; its backoff goes with it
        QVERIFY(settle(std::move(load)).error);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(m_fx->monitor.online());
        QCOMPARE(m_fx->service.count("GET", "/api/ping"), 0);
        waitPast(shortSchedule[0]);
        QCOMPARE(m_reloads, 0);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestRetryBackoff)
#include "tst_retry_backoff.moc"
