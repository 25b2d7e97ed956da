#include "service/job_feed.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "service/api_client.h"
#include "service/connectivity_monitor.h"
#include "service/session.h"

#include <QPointer>
#include <QSet>

namespace quilvo {

namespace {

// A list asked for just before a job was made may arrive after it without that job: only a job
// missing from this many lists in a row is taken as gone (deleted elsewhere).
constexpr int missedLimit = 3;

} // namespace

JobFeed::JobFeed(const Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session) {
    m_refresh.setInterval(m_session.timings().videosRefresh);
    connect(&m_refresh, &QTimer::timeout, this, [this] { runDetached(refreshTick(), lcService()); });
    m_watch.setInterval(m_session.timings().jobWatch);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (!m_watchAsking)
            runDetached(watchTick(), lcService());
    });
    connect(&m_session.monitor(), &ConnectivityMonitor::changed, this, &JobFeed::decideWatch);
}

void JobFeed::showList(QObject* list) {
    m_list = list;
    ++m_listNumber;
    m_refresh.stop();
    connect(list, &QObject::destroyed, this, &JobFeed::listGone, Qt::UniqueConnection);
    decideWatch();
}

void JobFeed::listGone(const QObject* list) {
    if (list != m_list)
        return; // one shown before the list now on screen
    m_list = nullptr;
    ++m_listNumber;
    m_refresh.stop();
    decideWatch();
}

QCoro::Task<std::vector<JobRecord>> JobFeed::load() {
    QPointer<JobFeed> self = this;
    const int number = m_listNumber;
    const ApiClient client = m_session.client();
    std::vector<JobRecord> jobs = co_await client.fetchJobs();
    if (self && number == m_listNumber && m_list) {
        // Each successful load decides the refresh afresh, from the whole list.
        m_refresh.stop();
        if (anyInProgress(jobs))
            m_refresh.start();
        publish(jobs);
    }
    co_return jobs;
}

QCoro::Task<> JobFeed::refreshTick() {
    QPointer<JobFeed> self = this;
    const int number = m_listNumber;
    try {
        const ApiClient client = m_session.client();
        const std::vector<JobRecord> jobs = co_await client.fetchJobs();
        if (!self || number != m_listNumber)
            co_return;
        publish(jobs);
        emit refreshed();
    } catch (...) {
        // A tick says nothing and reports nothing: the next one tries again.
    }
}

QCoro::Task<> JobFeed::watchTick() {
    QPointer<JobFeed> self = this;
    m_watchAsking = true;
    try {
        const ApiClient client = m_session.client();
        const std::vector<JobRecord> jobs = co_await client.fetchJobs();
        if (!self)
            co_return;
        m_watchAsking = false;
        take(jobs, false);
    } catch (...) {
        // Nothing to say in the background: the next turn asks again.
        if (self)
            m_watchAsking = false;
    }
}

void JobFeed::publish(const std::vector<JobRecord>& jobs) {
    emit listRead(jobs);
    take(jobs, true);
}

void JobFeed::take(const std::vector<JobRecord>& jobs, bool seen) {
    QSet<QString> listed;
    std::vector<JobRecord> finished;
    for (const JobRecord& job : jobs) {
        if (job.id.isEmpty())
            continue;
        listed.insert(job.id);
        if (job.inProgress()) {
            // The background reads add no job: only those the user has seen count.
            if (seen || m_unfinished.contains(job.id))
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
    decideWatch();
    QPointer<JobFeed> self = this;
    for (const JobRecord& job : finished) {
        emit jobFinished(job);
        if (!self)
            return;
    }
}

void JobFeed::watchCreated(JobRecord job) {
    if (job.id.isEmpty() || m_unfinished.contains(job.id))
        return;
    const QString id = job.id;
    m_unfinished.insert(id, Watched{std::move(job), 0});
    decideWatch();
}

void JobFeed::decideWatch() {
    const bool wanted = !m_unfinished.isEmpty() && !m_list && m_session.monitor().online();
    if (!wanted)
        m_watch.stop();
    else if (!m_watch.isActive())
        m_watch.start();
}

} // namespace quilvo
