#pragma once

#include "platform/platform_services.h"
#include "screens/common/service_load_page.h"
#include "service/job_record.h"
#include "service/video_save.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QLineEdit;
class QLabel;
class QListView;

namespace quilvo {

class JobDelegate;
class JobFeed;
class JobFilterModel;
class JobListModel;
class PosterCache;
class PosterLoader;
class PullToRefresh;
class Session;
class VideoPreviewPage;

// The "Video của tôi" tab: the user's jobs with their status, searchable, refreshed every few
// seconds while any is still being made (by the session's job feed), with watch, save and share for
// finished ones. Loads may overlap with each other and with the refresh: the answer that arrives
// last sets the list.
class VideosTab : public ServiceLoadPage {
    Q_OBJECT
public:
    VideosTab(Session& session, PlatformServices platform, QWidget* parent = nullptr);
    ~VideosTab() override;

    bool refreshing() const;
    JobListModel* jobs() const { return m_model; }
    QListView* list() const { return m_list; }
    // Jobs shown after the search.
    int shownCount() const;
    VideoPreviewPage* preview() const;
    PosterLoader* posters() const { return m_posters; }
    // Where finished jobs' posters are kept between runs.
    void setPosterCache(std::shared_ptr<PosterCache> cache);

    void setSearchText(const QString& text);
    void watch(const JobRecord& job);
    void save(const JobRecord& job);
    void share(const JobRecord& job);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QCoro::Task<Show> fetch(const ApiClient& client) override;
    QWidget* makeErrorView(const QString& text) override;
    QString failureMessage(const std::exception_ptr& failure) const override;

private:
    // The search field over the list, fed by `feed`; kept while the tab lives.
    QWidget* listPage(JobFeed& feed);
    // Posters for the finished rows on screen, asked for once the list has settled.
    void watchPosters(const Session& session);

    QCoro::Task<> shareLink(QString jobId);
    QCoro::Task<> startSave(VideoSave save);
    // A list the feed read for this tab is in the model.
    void jobsTaken();
    // The page that shows the list as it is now.
    QWidget* listOrEmpty();
    void updateNoMatch();
    // Asks for the posters of the finished jobs on screen, once the list has settled.
    void postersSoon();
    void wantShownPosters();
    void showMenu(const QModelIndex& index, const QPoint& globalPos);
    const JobRecord* jobAt(const QModelIndex& proxyIndex) const;

    PlatformServices m_platform;
    QTimer m_spin;
    int m_angle = 0;

    QWidget* m_emptyPage = nullptr;
    QWidget* m_listPage = nullptr;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_noMatch = nullptr;
    JobListModel* m_model = nullptr;
    JobFilterModel* m_filter = nullptr;
    JobDelegate* m_delegate = nullptr;
    PullToRefresh* m_pull = nullptr;
    PosterLoader* m_posters = nullptr;
    QTimer m_posterWait;
    QPointer<VideoPreviewPage> m_preview;
};

} // namespace quilvo
