#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

namespace quilvo {

// Runs the coroutine `start` makes on a thread of its own with its own event loop: everything it
// creates (network clients, timers, replies) lives there, and the caller's thread stays free for
// its window. Completes on the caller's thread once that coroutine has ended, throwing what it
// threw; what it posted to the caller's thread meanwhile (`postHome`) has all been delivered by
// then, in order. The thread ends on its own afterwards; nothing here blocks the caller.
QCoro::Task<> runOnOwnThread(std::function<QCoro::Task<>(QObject* home)> start);

// Calls `call` on the thread `home` lives in, after everything posted there before it.
void postHome(QObject* home, std::function<void()> call);

} // namespace quilvo
