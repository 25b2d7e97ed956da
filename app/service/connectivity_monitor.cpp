#include "service/connectivity_monitor.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "platform/feedback_signal.h"
#include "service/api_client.h"
#include "service/settings_store.h"

namespace quilvo {

ConnectivityMonitor::ConnectivityMonitor(SettingsStore& settings, Timings timings, FeedbackSignal* feedback,
                                         QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_timings(timings)
    , m_feedback(feedback) {}

ConnectivityMonitor::~ConnectivityMonitor() = default;

void ConnectivityMonitor::markOnline() {
    m_probeTimer.reset();
    if (m_online)
        return;
    m_online = true;
    emit changed();
    if (m_feedback)
        m_feedback->trigger();
    runDetached(flushQueue(), lcService());
}

void ConnectivityMonitor::markOffline() {
    if (!m_probeTimer) {
        // Repeated calls keep the running timer and its rhythm.
        m_probeTimer = std::make_unique<QTimer>();
        m_probeTimer->setInterval(m_timings.probePeriod);
        connect(m_probeTimer.get(), &QTimer::timeout, this,
                [this] { runDetached(tryReconnect(), lcService()); });
        m_probeTimer->start();
    }
    if (m_online) {
        m_online = false;
        emit changed();
    }
    runDetached(tryReconnect(), lcService());
}

QCoro::Task<> ConnectivityMonitor::tryReconnect() {
    // Probes may overlap; each acts on its own result. Failures are silent.
    QPointer<ConnectivityMonitor> self = this;
    try {
        if (!m_probeClient) {
            const QString baseUrl = co_await m_settings.readBaseUrl();
            if (!self)
                co_return;
            // Built once: later probes keep this base URL until the program restarts.
            if (!m_probeClient)
                m_probeClient = std::make_unique<ApiClient>(baseUrl, std::nullopt, m_timings);
        }
        const bool answered = co_await m_probeClient->ping();
        if (self && answered)
            markOnline();
    } catch (...) {
    }
}

QCoro::Task<> ConnectivityMonitor::flushQueue() {
    if (m_flushing || m_queue.empty())
        co_return;
    QPointer<ConnectivityMonitor> self = this;
    m_flushing = true;
    int succeeded = 0;
    emit changed();
    while (!m_queue.empty()) {
        // The task stays first in the queue while it runs, so the pending count includes it.
        const Action action = m_queue.front().action;
        try {
            co_await action();
            ++succeeded;
        } catch (...) {
            // A failed task is dropped, never retried; its own messages told the user.
        }
        if (!self)
            co_return;
        m_queue.pop_front();
        emit changed();
    }
    m_flushing = false;
    emit changed();
    if (succeeded > 0 && m_messageSink)
        m_messageSink(QStringLiteral("Đã đồng bộ %1 tác vụ ✓").arg(succeeded));
}

QCoro::Task<bool> ConnectivityMonitor::runOrQueue(Action action) {
    if (m_online) {
        co_await action();
        co_return true;
    }
    m_queue.push_back(PendingTask{std::move(action)});
    emit changed();
    co_return false;
}

} // namespace quilvo
