#pragma once

#include "core/timings.h"
#include "service/api_client.h"

#include <QObject>
#include <QString>
#include <optional>

namespace quilvo {

class ConnectivityMonitor;
class JobFeed;

// The service as one signed-in (or signed-out) user sees it: the address and session cookie in
// force, the time limits, the process's connectivity monitor and the one reader of the job list.
// The start-up gate makes one whenever the address or the cookie changes; the screens made under
// it take it instead of the loose values, and go before it does.
class Session : public QObject {
    Q_OBJECT
public:
    Session(ConnectivityMonitor& monitor, Timings timings, QString baseUrl, std::optional<QString> cookie,
            QObject* parent = nullptr);
    ~Session() override;

    // A client for one exchange; cheap, and safe to keep in a task that outlives the session.
    ApiClient client() const { return ApiClient(m_baseUrl, m_cookie, m_timings); }
    const QString& baseUrl() const { return m_baseUrl; }
    const std::optional<QString>& cookie() const { return m_cookie; }
    // Whether a non-blank cookie is in force (the user counts as signed in).
    bool signedIn() const { return m_cookie && !m_cookie->isEmpty(); }
    const Timings& timings() const { return m_timings; }
    ConnectivityMonitor& monitor() const { return m_monitor; }
    JobFeed& jobs() const { return *m_jobs; }

private:
    ConnectivityMonitor& m_monitor;
    const Timings m_timings;
    const QString m_baseUrl;
    const std::optional<QString> m_cookie;
    JobFeed* m_jobs = nullptr;
};

} // namespace quilvo
