#include "core/own_thread.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThread>
#include <exception>
#include <memory>
#include <utility>

namespace quilvo {

namespace {

struct Outcome {
    QPromise<void> promise;
    std::exception_ptr failure;
};

// The work, on its own thread; its end is posted home behind everything it posted there.
QCoro::Task<> runThere(std::function<QCoro::Task<>(QObject* home)> start, QObject* home,
                       std::shared_ptr<Outcome> outcome) {
    try {
        co_await start(home);
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    postHome(home, [outcome] { outcome->promise.finish(); });
}

} // namespace

void postHome(QObject* home, std::function<void()> call) {
    QMetaObject::invokeMethod(home, std::move(call), Qt::QueuedConnection);
}

QCoro::Task<> runOnOwnThread(std::function<QCoro::Task<>(QObject* home)> start) {
    auto outcome = std::make_shared<Outcome>();
    outcome->promise.start();
    QFuture<void> ended = outcome->promise.future();
    QObject home; // lives until the work's last post home has been delivered
    // Deleted on the caller's thread once it has run down, which takes no waiting.
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("quilvo-transfer"));
    auto* anchor = new QObject; // the work's context there; deleted as the thread ends
    anchor->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, anchor, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    QObject* homeAddress = &home;
    QMetaObject::invokeMethod(
        anchor, [start = std::move(start), homeAddress, outcome] { runThere(start, homeAddress, outcome); },
        Qt::QueuedConnection);
    co_await ended;
    thread->quit();
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
}

} // namespace quilvo
