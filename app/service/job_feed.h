#pragma once

#include "service/job_record.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <vector>

namespace quilvo {

class Session;

// The one reader of the user's job list. Two paces, never both at once:
// - While the videos list is on screen, its loads go through load(); after each load that
//   succeeds, the list is read again every `Timings::videosRefresh` if that load held a job being
//   made, until the next load decides again or the list goes (ticks do not decide).
// - While a job the user has seen being made is unfinished and the list is not on screen, the
//   list is read every `Timings::jobWatch`, never while the service does not answer.
// Every list read for the list on screen is published (listRead); a watched job that ends is told
// once (jobFinished), from whichever read saw it end.
class JobFeed : public QObject {
    Q_OBJECT
public:
    explicit JobFeed(const Session& session, QObject* parent = nullptr);

    // The videos list is on screen for as long as `list` lives (or until another one is). A new
    // list starts with no refresh; reads made for an earlier one are dropped.
    void showList(QObject* list);
    // A load of the list on screen: the list read now, published like every other. Throws as
    // ApiClient::fetchJobs does. Read after its list has gone, the answer is only given back.
    QCoro::Task<std::vector<JobRecord>> load();
    // A job the user has just made; it is watched until a list shows it finished.
    void watchCreated(JobRecord job);

    bool listShown() const { return m_list != nullptr; }
    bool refreshing() const { return m_refresh.isActive(); }
    bool watching() const { return m_watch.isActive(); }
    int unfinishedCount() const { return int(m_unfinished.size()); }

signals:
    // A list read for the list on screen, by a load or a refresh tick.
    void listRead(const std::vector<quilvo::JobRecord>& jobs);
    // A refresh tick's list has been published (after listRead).
    void refreshed();
    // A watched job turned done, or ended any other way than done (an error).
    void jobFinished(const quilvo::JobRecord& job);

private:
    struct Watched {
        JobRecord job;
        int missed = 0; // lists in a row that did not hold it
    };

    void listGone(const QObject* list);
    QCoro::Task<> refreshTick();
    QCoro::Task<> watchTick();
    // Publishes a list read for the list on screen.
    void publish(const std::vector<JobRecord>& jobs);
    // Takes in a list: `seen` when the user sees it (only those add jobs to watch).
    void take(const std::vector<JobRecord>& jobs, bool seen);
    void decideWatch();

    const Session& m_session;
    const QObject* m_list = nullptr; // the list on screen; only compared, never used
    int m_listNumber = 0;            // raised whenever the list on screen changes
    QTimer m_refresh;
    QTimer m_watch;
    bool m_watchAsking = false;
    QHash<QString, Watched> m_unfinished; // by job id
};

} // namespace quilvo
