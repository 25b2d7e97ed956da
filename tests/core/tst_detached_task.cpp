/*
 * Checks what runDetached does with a coroutine nobody awaits: a failure becomes a warning in the
 * given log category and, where a handler was passed, a text for it. Expected warnings are
 * registered before a task starts, and the test then runs the event loop until the task has ended,
 * since tasks and handlers may point into the test's own locals.
 */
#include "core/detached_task.h"
#include "core/logging.h"
#include "core/user_facing_error.h"
#include "test_main.h"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QTest>
#include <stdexcept>

using namespace quilvo;
using namespace std::chrono_literals;

namespace {

// The pointer is read after the wait, so the text must outlive the task; string literals do.
QCoro::Task<> failLater(const char* text) {
    co_await QCoro::sleepFor(5ms);
    throw UserFacingError(QString::fromUtf8(text));
}

// The unreachable co_return makes this a coroutine: the exception ends up in the task instead of
// leaving the call before runDetached is entered.
QCoro::Task<> failAtOnce() {
    throw std::logic_error("hỏng ngay");
    co_return;
}

QCoro::Task<> finishLater(int* done) {
    co_await QCoro::sleepFor(5ms);
    ++*done;
}

} // namespace

class TestDetachedTask : public QObject {
    Q_OBJECT

private slots:
    // A text written for the user is handed on; any other failure's detail stays in the log and
    // the handler gets the general sentence.
    void failuresAreLoggedAndHandedOn() {
        QStringList shown;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("background task failed: mất kết nối")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed: hỏng ngay")));
        // A hidden detail makes two warnings: its own text and the general sentence.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("background task failed: Đã xảy ra lỗi.")));
        runDetached(failLater("mất kết nối"), lcShell(), [&shown](const QString& text) { shown << text; });
        runDetached(failAtOnce(), lcShell(), [&shown](const QString& text) { shown << text; });
        QTRY_COMPARE(shown.size(), 2);
        // failAtOnce was started second but reports first, as failLater still waits its 5 ms.
        QCOMPARE(shown, (QStringList{QStringLiteral("Đã xảy ra lỗi."), QStringLiteral("mất kết nối")}));
    }

    void withoutHandlerOnlyLogs() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("background task failed: x")));
        runDetached(failLater("x"), lcService());
        QTest::qWait(30); // the warning above must have arrived; an unmatched one fails the test
    }

    void aThrowingHandlerStopsThere() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("background task failed")));
        // One failure, two warnings: the task's own and the one for the handler's exception.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("handler itself failed")));
        bool called = false;
        runDetached(failLater("y"), lcShell(), [&called](const QString&) {
            called = true;
            throw std::runtime_error("handler");
        });
        QTRY_VERIFY(called);
    }

    void successIsSilent() {
        int done = 0;
        bool handled = false;
        runDetached(finishLater(&done), lcShell(), [&handled](const QString&) { handled = true; });
        QTRY_COMPARE(done, 1);
        QVERIFY(!handled);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"
