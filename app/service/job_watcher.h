#pragma once

#include "core/timings.h"
#include "service/job_record.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <optional>
#include <vector>

namespace quilvo {

class ConnectivityMonitor;

// Keeps an eye on the jobs the user has seen being made, so that they learn when one is done
// whatever they are looking at. Every job list the program reads passes through observe(); while
// a job seen pending or processing is unfinished and the videos list is not on screen (which
// refreshes itself), the watcher reads the list itself every `Timings::jobWatch`, never while the
// service does not answer. It stops once no such job is left.
class JobWatcher : public QObject {
    Q_OBJECT
public:
    JobWatcher(ConnectivityMonitor& monitor, Timings timings, QString baseUrl, std::optional<QString> cookie,
               QObject* parent = nullptr);

    // A job list as the service gave it and the user has seen it.
    void observe(const std::vector<JobRecord>& jobs);
    // A job the user has just made; it is watched until a list shows it finished.
    void watchCreated(JobRecord job);
    // Whether the videos list is on screen, refreshing itself and handing its lists here.
    void setListShown(bool shown);

    int unfinishedCount() const { return int(m_unfinished.size()); }
    bool polling() const { return m_poll.isActive(); }

signals:
    // A watched job turned done, or ended any other way than done (an error).
    void jobFinished(const quilvo::JobRecord& job);

private:
    struct Watched {
        JobRecord job;
        int missed = 0; // lists in a row that did not hold it
    };

    void take(const std::vector<JobRecord>& jobs, bool shown);
    QCoro::Task<> poll();
    void decide();

    ConnectivityMonitor& m_monitor;
    Timings m_timings;
    QString m_baseUrl;
    std::optional<QString> m_cookie;
    QTimer m_poll;
    bool m_listShown = false;
    bool m_asking = false;
    QHash<QString, Watched> m_unfinished; // by job id
};

} // namespace quilvo
