#include "service/job_watcher.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "service/api_client.h"
#include "service/connectivity_monitor.h"

#include <QPointer>
#include <QSet>

namespace quilvo {

namespace {

// A list asked for just before a job was made may arrive after it without that job: only a job
// missing from this many lists in a row is taken as gone (deleted elsewhere).
constexpr int missedLimit = 3;

} // namespace

JobWatcher::JobWatcher(ConnectivityMonitor& monitor, Timings timings, QString baseUrl,
                       std::optional<QString> cookie, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_timings(timings)
    , m_baseUrl(std::move(baseUrl))
    , m_cookie(std::move(cookie)) {
    m_poll.setInterval(m_timings.jobWatch);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!m_asking)
            runDetached(poll(), lcService());
    });
    connect(&m_monitor, &ConnectivityMonitor::changed, this, &JobWatcher::decide);
}

void JobWatcher::observe(const std::vector<JobRecord>& jobs) {
    take(jobs, true);
}

void JobWatcher::take(const std::vector<JobRecord>& jobs, bool shown) {
    QSet<QString> listed;
    std::vector<JobRecord> finished;
    for (const JobRecord& job : jobs) {
        if (job.id.isEmpty())
            continue;
        listed.insert(job.id);
        if (job.inProgress()) {
            // The watcher's own reads add no job: only those the user has seen count.
            if (shown || m_unfinished.contains(job.id))
                m_unfinished.insert(job.id, Watched{job, 0});
        } else if (m_unfinished.remove(job.id) > 0) {
            finished.push_back(job);
        }
    }
    for (auto it = m_unfinished.begin(); it != m_unfinished.end();) {
        if (!listed.contains(it.key()) && ++it->missed >= missedLimit)
            it = m_unfinished.erase(it);
        else
            ++it;
    }
    decide();
    for (const JobRecord& job : finished)
        emit jobFinished(job);
}

void JobWatcher::watchCreated(JobRecord job) {
    if (job.id.isEmpty() || m_unfinished.contains(job.id))
        return;
    const QString id = job.id;
    m_unfinished.insert(id, Watched{std::move(job), 0});
    decide();
}

void JobWatcher::setListShown(bool shown) {
    m_listShown = shown;
    decide();
}

void JobWatcher::decide() {
    const bool wanted = !m_unfinished.isEmpty() && !m_listShown && m_monitor.online();
    if (!wanted)
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}

QCoro::Task<> JobWatcher::poll() {
    QPointer<JobWatcher> self = this;
    m_asking = true;
    try {
        const ApiClient client(m_baseUrl, m_cookie, m_timings);
        std::vector<JobRecord> jobs = co_await client.fetchJobs();
        if (!self)
            co_return;
        m_asking = false;
        take(jobs, false);
    } catch (...) {
        // Nothing to say in the background: the next turn asks again.
        if (self)
            m_asking = false;
    }
}

} // namespace quilvo
