/*
 * Builds a session from values fixed for its lifetime, creating the job feed last, once the other
 * members it may reach are set.
 */
#include "service/session.h"

#include "service/job_feed.h"

namespace quilvo {

Session::Session(ConnectivityMonitor& monitor, Timings timings, QString baseUrl,
                 std::optional<QString> cookie, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_timings(timings)
    , m_baseUrl(std::move(baseUrl))
    , m_cookie(std::move(cookie)) {
    m_jobs = new JobFeed(*this, this);
}

Session::~Session() = default;

} // namespace quilvo
