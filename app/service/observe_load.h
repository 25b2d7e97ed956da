#pragma once

#include "service/api_error.h"
#include "service/connectivity_monitor.h"
#include "service/retry_backoff.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace quilvo {

// What a list screen hands over with each load it starts.
struct LoadObserver {
    ConnectivityMonitor* monitor = nullptr;
    RetryBackoff* backoff = nullptr; // owned by the screen
    QPointer<QObject> screen;        // null once the screen is gone
    std::function<void(const QString&)> showMessage;
    bool resetOnSuccess = true; // the videos list keeps its count after a success
};

// "Mất mạng — thử lại sau 15s (lượt 1/5)"
QString retryMessage(Millis delay, int attempt);

// Reports one load's outcome to the connectivity monitor and the screen's backoff, then hands
// the outcome on unchanged. Each load is observed exactly once. A success marks the service
// online; a failure for lack of connection marks it offline and schedules the next retry; any
// other failure is left to the screen's own error view. Nothing happens for a closed screen.
template <typename T> QCoro::Task<T> observeLoad(QCoro::Task<T> load, LoadObserver observer) {
    try {
        T value = co_await std::move(load);
        if (observer.screen) {
            observer.monitor->markOnline();
            if (observer.resetOnSuccess && observer.backoff->attempts() > 0)
                observer.backoff->reset();
        }
        co_return value;
    } catch (const ApiError& error) {
        if (error.code == 0 && observer.screen) {
            observer.monitor->markOffline();
            const auto delay = observer.backoff->scheduleNext();
            if (delay && observer.screen && observer.showMessage)
                observer.showMessage(retryMessage(*delay, observer.backoff->attempts()));
        }
        throw;
    }
}

} // namespace quilvo
