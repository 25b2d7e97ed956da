#pragma once

#include "core/timings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quilvo {

class ApiClient;
class FeedbackSignal;
class SettingsStore;

// A user action asked for while the service did not answer, replayed when it answers again.
struct PendingTask {
    std::function<QCoro::Task<>()> action;
};

// The process-wide picture of whether the service answers. It learns the state from the
// exchanges the program makes (markOnline / markOffline), probes every probe period while
// offline, and replays queued actions in order once the service is back.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;
    using MessageSink = std::function<void(const QString&)>;

    ConnectivityMonitor(SettingsStore& settings, Timings timings, FeedbackSignal* feedback,
                        QObject* parent = nullptr);
    ~ConnectivityMonitor() override;

    bool online() const { return m_online; }
    bool flushing() const { return m_flushing; }
    int queueLength() const { return int(m_queue.size()); }
    bool probing() const { return m_probeTimer != nullptr; }

    void markOnline();
    void markOffline();
    QCoro::Task<> tryReconnect();
    QCoro::Task<> flushQueue();
    // Runs the action now when online (its failure reaches the caller) and gives true; otherwise
    // queues it and gives false at once.
    QCoro::Task<bool> runOrQueue(Action action);

    void setMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    bool hasMessageSink() const { return bool(m_messageSink); }
    // The window's message bar, for a replayed task whose screen has gone; nothing without a sink.
    void showMessage(const QString& text) const {
        if (m_messageSink)
            m_messageSink(text);
    }

signals:
    // After every change listeners redraw from online(), flushing() and queueLength().
    void changed();

private:
    SettingsStore& m_settings;
    Timings m_timings;
    FeedbackSignal* m_feedback;
    bool m_online = true;
    bool m_flushing = false;
    std::deque<PendingTask> m_queue;
    std::unique_ptr<QTimer> m_probeTimer;
    std::unique_ptr<ApiClient> m_probeClient; // made on the first probe
    MessageSink m_messageSink;
};

} // namespace quilvo
