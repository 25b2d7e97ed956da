/*
 * Runs the action after growing waits, one single-shot timer at a time; the attempt count picks
 * the delay and only reset sets it back.
 */
#include "service/retry_backoff.h"

namespace quilvo {

RetryBackoff::RetryBackoff(std::function<void()> action, std::array<Millis, maxAttempts> schedule,
                           QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_schedule(schedule) {}

std::optional<Millis> RetryBackoff::scheduleNext() {
    if (m_attempts >= maxAttempts)
        return std::nullopt;
    const Millis delay = m_schedule[size_t(m_attempts)];
    ++m_attempts;
    // Replacing the pointer deletes a timer still waiting, so its retry never runs.
    m_pendingRetry = std::make_unique<QTimer>();
    m_pendingRetry->setSingleShot(true);
    connect(m_pendingRetry.get(), &QTimer::timeout, this, [this] {
        // Deleting the timer inside its own signal is unsafe: hand it to the event loop.
        m_pendingRetry.release()->deleteLater();
        m_action();
    });
    m_pendingRetry->start(delay);
    return delay;
}

void RetryBackoff::reset() {
    m_pendingRetry.reset();
    m_attempts = 0;
}

// Unlike reset, keeps the attempt count.
void RetryBackoff::cancel() {
    m_pendingRetry.reset();
}

} // namespace quilvo
