#pragma once

#include "core/timings.h"
#include "platform/platform_services.h"
#include "screens/common/load_view.h"
#include "service/job_record.h"
#include "service/video_save.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLineEdit;
class QLabel;
class QListView;
class QStackedLayout;

namespace quilvo {

class ConnectivityMonitor;
class JobDelegate;
class JobFilterModel;
class JobListModel;
class PullToRefresh;
class RetryBackoff;
class VideoPreviewPage;

// The "Video của tôi" tab: the user's jobs with their status, searchable, refreshed every few
// seconds while any is still being made, with watch, save and share for finished ones.
class VideosTab : public QWidget {
    Q_OBJECT
public:
    VideosTab(ConnectivityMonitor& monitor, Timings timings, PlatformServices platform, QString baseUrl,
              std::optional<QString> cookie, QWidget* parent = nullptr);
    ~VideosTab() override;

    LoadView view() const { return m_view; }
    RetryBackoff& backoff() const { return *m_backoff; }
    bool refreshing() const { return m_refresh.isActive(); }
    // Loads started (a refresh tick is not one).
    int loadsStarted() const { return m_loads; }
    JobListModel* jobs() const { return m_model; }
    QListView* list() const { return m_list; }
    // Jobs shown after the search.
    int shownCount() const;
    VideoPreviewPage* preview() const;

    void reload();
    void setSearchText(const QString& text);
    void watch(const JobRecord& job);
    void save(const JobRecord& job);
    void share(const JobRecord& job);

signals:
    void viewChanged(quilvo::LoadView view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    QCoro::Task<> loadJobs();
    QCoro::Task<> tick();
    QCoro::Task<> shareLink(QString jobId);
    QCoro::Task<> startSave(VideoSave save);
    void decideRefresh();
    void showJobs(std::vector<JobRecord> jobs);
    void showTickedJobs(std::vector<JobRecord> jobs);
    void updateSpinAndMatch();
    void showError(const QString& text);
    void setView(LoadView view);
    void updateNoMatch();
    void showMenu(const QModelIndex& index, const QPoint& globalPos);
    const JobRecord* jobAt(const QModelIndex& proxyIndex) const;

    ConnectivityMonitor& m_monitor;
    Timings m_timings;
    PlatformServices m_platform;
    QString m_baseUrl;
    std::optional<QString> m_cookie;
    RetryBackoff* m_backoff = nullptr;
    QTimer m_refresh;
    QTimer m_spin;
    int m_angle = 0;
    int m_loads = 0;
    LoadView m_view = LoadView::busy;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_busyPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_listPage = nullptr;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_noMatch = nullptr;
    JobListModel* m_model = nullptr;
    JobFilterModel* m_filter = nullptr;
    JobDelegate* m_delegate = nullptr;
    PullToRefresh* m_pull = nullptr;
    QPointer<VideoPreviewPage> m_preview;
};

} // namespace quilvo
