#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <time.h>

namespace quilvo::test {

// A heartbeat on this thread's event loop while it is watched: the longest it went without a
// beat is how long the thread stopped. `onBeat` runs on every beat (a benchmark samples memory
// there). The drill and the benchmarks watch the UI thread with it.
class Heartbeat {
public:
    explicit Heartbeat(int periodMs = 5, std::function<void()> onBeat = {})
        : m_periodMs(periodMs)
        , m_onBeat(std::move(onBeat)) {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_cpuAtBeat = threadCpuNs();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            if (gap > m_longestNs) {
                m_longestNs = gap;
                m_longestBusyNs = cpu - m_cpuAtBeat;
            }
            m_cpuAtBeat = cpu;
            m_clock.restart();
            if (m_onBeat)
                m_onBeat();
        });
        m_timer.start(periodMs);
    }
    // The longest gap between beats (or since the last one), in whole milliseconds.
    qint64 longestGapMs() const { return std::max(m_longestNs, m_clock.nsecsElapsed()) / 1'000'000; }
    // The longest gap less the beat's own period: time the thread was busy.
    double longestStopMs() const { return std::max(m_longestNs, m_clock.nsecsElapsed()) / 1e6 - m_periodMs; }
    // Of the longest gap, the time the thread ran: the rest it waited for a processor (on a
    // loaded machine, the scheduler's doing rather than the thread's).
    double longestGapBusyMs() const { return m_longestBusyNs / 1e6; }
    void stop() { m_timer.stop(); }

private:
    int m_periodMs;
    std::function<void()> m_onBeat;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_longestNs = 0;
    qint64 m_longestBusyNs = 0;
    qint64 m_cpuAtBeat = 0;

    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
};

} // namespace quilvo::test
