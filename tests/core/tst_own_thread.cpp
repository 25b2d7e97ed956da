#include "core/own_thread.h"

#include "async.h"
#include "test_main.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QThread>
#include <stdexcept>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

struct Seen {
    QThread* workThread = nullptr;
    QList<int> posted;        // in the order they arrived home
    QList<QThread*> postedOn; // where each arrived
};

// Posts home before and after waiting on a timer of its own thread, then fails if asked to.
QCoro::Task<> work(QObject* home, Seen* seen, bool fail) {
    seen->workThread = QThread::currentThread();
    for (int i = 0; i < 50; ++i)
        postHome(home, [seen, i] {
            seen->posted << i;
            seen->postedOn << QThread::currentThread();
        });
    co_await QCoro::sleepFor(5ms);
    postHome(home, [seen] {
        seen->posted << 50;
        seen->postedOn << QThread::currentThread();
    });
    if (fail)
        throw std::runtime_error("hỏng trên luồng riêng");
}

} // namespace

class TestOwnThread : public QObject {
    Q_OBJECT

private slots:
    void runsElsewhereAndEndsAfterItsPostsArrivedHome_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("ends") << false;
        QTest::newRow("throws") << true;
    }

    void runsElsewhereAndEndsAfterItsPostsArrivedHome() {
        QFETCH(bool, fail);
        Seen seen;
        std::function<QCoro::Task<>(QObject*)> start = [&seen, fail](QObject* home) {
            return work(home, &seen, fail);
        };
        const auto outcome = settle(runOnOwnThread(std::move(start)));
        QVERIFY(seen.workThread && seen.workThread != QThread::currentThread());
        // Every post arrived, in order, on this thread, before the end was told.
        QList<int> expected;
        for (int i = 0; i <= 50; ++i)
            expected << i;
        QCOMPARE(seen.posted, expected);
        for (QThread* thread : seen.postedOn)
            QCOMPARE(thread, QThread::currentThread());
        QCOMPARE(outcome.ok(), !fail);
        if (fail)
            QCOMPARE(QString::fromStdString(outcome.errorWhat()), QStringLiteral("hỏng trên luồng riêng"));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestOwnThread)
#include "tst_own_thread.moc"
