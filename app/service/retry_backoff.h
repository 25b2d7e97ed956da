#pragma once

#include "core/timings.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quilvo {

// The automatic reload schedule of one list screen: after a load fails for lack of connection
// the screen reloads by itself after each delay of the schedule in turn (15, 30, 60, 60, 60 s by
// default), at most five times between two resets. At most one retry is ever waiting.
class RetryBackoff : public QObject {
    Q_OBJECT
public:
    static constexpr int maxAttempts = 5;

    RetryBackoff(std::function<void()> action, std::array<Millis, maxAttempts> schedule,
                 QObject* parent = nullptr);

    // Starts the next retry and gives its delay; nothing (and no change) after the fifth.
    std::optional<Millis> scheduleNext();
    void reset();
    // The screen is closing: no retry may run for it any more.
    void cancel();

    int attempts() const { return m_attempts; }
    bool hasPendingRetry() const { return m_pendingRetry != nullptr; }

private:
    std::function<void()> m_action;
    std::array<Millis, maxAttempts> m_schedule;
    std::unique_ptr<QTimer> m_pendingRetry;
    int m_attempts = 0;
};

} // namespace quilvo
