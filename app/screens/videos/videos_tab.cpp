/*
 * Shows the session's job list with search, posters and row actions. A load runs through fetch(),
 * which awaits the job feed; the list itself comes by the feed's listRead signal, first into the
 * model, then to jobsTaken(), which sets the spinner and the no-match label. The view sees the
 * model through a filter, so a row's index has to pass through jobAt() to find its job. Scrolling,
 * resizing and model changes restart one short timer, and its timeout tells the poster loader
 * which finished jobs are on screen. The coroutines behind save and share hold a QPointer to the
 * tab, since it may be gone when they resume.
 */
#include "screens/videos/videos_tab.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "platform/clipboard.h"
#include "platform/save_file_dialog.h"
#include "platform/video_player.h"
#include "screens/preview/video_preview_page.h"
#include "screens/videos/job_delegate.h"
#include "screens/videos/job_list_model.h"
#include "screens/videos/job_list_view.h"
#include "screens/videos/poster_loader.h"
#include "service/api_client.h"
#include "service/connectivity_monitor.h"
#include "service/failure_text.h"
#include "service/job_feed.h"
#include "service/session.h"
#include "service/video_save.h"
#include "ui/empty_state.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/pull_to_refresh.h"
#include "ui/theme.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quilvo {

// The order of the steps matters: listPage() creates the model, filter, delegate and list that
// watchPosters() connects to, and start() comes last, when the feed's signals already have their
// receivers.
VideosTab::VideosTab(Session& session, PlatformServices platform, QWidget* parent)
    : ServiceLoadPage(LoadRules{.overlap = LoadRules::Overlap::lastAnswer, .successResetsRetries = false},
                      session, parent)
    , m_platform(platform) {
    m_emptyPage = new EmptyState(QStringLiteral("movie"), QStringLiteral("Chưa có video nào"),
                                 QStringLiteral("Vào tab Mô hình → bấm chọn model để tạo video đầu tiên."),
                                 nullptr, this);
    m_emptyPage->setObjectName(QStringLiteral("videosEmpty"));
    // listOrEmpty() hands back the same two pages time after time, so they are registered as kept.
    // The error page is different: makeErrorView() builds a new one per call.
    keepContent(m_emptyPage);

    keepContent(listPage(session.jobs()));
    watchPosters(session);

    // The arcs of jobs in progress turn while the list shows them.
    m_spin.setInterval(50);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // 12 degrees a tick make a full turn in 30 ticks, 1.5 seconds at 50 ms; from 348 the next
        // step is 360 % 360 = 0.
        m_angle = (m_angle + 12) % 360;
        m_delegate->setSpinnerAngle(m_angle);
        // The angle lives in the delegate, so the view has to be told to repaint. Sending
        // dataChanged from the model instead would restart the 60 ms poster timer every 50 ms, and
        // it would not fire while a job is in progress.
        m_list->viewport()->update();
    });
    session.jobs().showList(this);
    start();
}

// The feed belongs to the session and may outlive the tab; its connections have the model or the
// tab as receiver, so Qt drops them when those are destroyed.
QWidget* VideosTab::listPage(JobFeed& feed) {
    // Search on top, the jobs below.
    m_listPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(24, 18, 24, 0);
    column->setSpacing(14);
    m_search = new QLineEdit(m_listPage);
    m_search->setObjectName(QStringLiteral("videosSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm theo tên model hoặc trạng thái…"));
    m_search->setAccessibleName(QStringLiteral("Tìm video"));
    // The field's icons are buttons to assistive technology: each has a name.
    m_search
        ->addAction(themedIcon(QStringLiteral("search"), colors::secondaryText, 20),
                    QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Tìm"));
    m_search->setClearButtonEnabled(true);
    // Qt creates this action inside setClearButtonEnabled(true), under an internal object name, so
    // the lookup has to follow that call. If the name is not found, the button merely stays
    // without its text.
    if (auto* clear = m_search->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setText(QStringLiteral("Xóa chữ tìm"));
    connect(m_search, &QLineEdit::textChanged, this, &VideosTab::setSearchText);
    column->addWidget(m_search);

    m_model = new JobListModel(this);
    // Every list read for this tab, by a load or the refresh, lands in the model.
    connect(&feed, &JobFeed::listRead, m_model, &JobListModel::replace);
    // Connected after the model's slot on purpose: Qt calls slots in the order of connection, so
    // jobsTaken() finds the new jobs in the model. The other way round, the spinner and the
    // no-match label would follow the previous list.
    connect(&feed, &JobFeed::listRead, this, &VideosTab::jobsTaken);
    // A refresh keeps a running load's busy view, and a failed one its error and its "Thử lại".
    connect(&feed, &JobFeed::refreshed, this, [this] { showRefreshed([this] { return listOrEmpty(); }); });
    m_filter = new JobFilterModel(m_model, this);
    m_delegate = new JobDelegate(this);
    auto* list = new JobListView(m_delegate, m_listPage);
    m_list = list;
    m_list->setObjectName(QStringLiteral("videosList"));
    m_list->setAccessibleName(QStringLiteral("Danh sách video"));
    m_list->setModel(m_filter);
    // The view measures one row and uses its size for the rest, which keeps long lists quick; it
    // holds only while the delegate gives all rows the same height.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // rows fit the width
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, a widget gets mouse moves only while a button is held down.
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    // Key presses go to the list, which has the focus, while resizes that matter for posters go to
    // its viewport; watchPosters() installs the same filter there.
    m_list->installEventFilter(this);
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A scroll area reports this position in viewport coordinates, so both the row lookup and
        // the mapping to the screen use the viewport. Below the last row the index is invalid and
        // showMenu() does nothing.
        showMenu(m_list->indexAt(pos), m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_delegate, &JobDelegate::rowActivated, this, [this](const QModelIndex& index) {
        if (const JobRecord* job = jobAt(index)) {
            // Made current before the preview opens, so that the focus returning to the list later
            // lands on this row.
            m_list->setCurrentIndex(index);
            watch(*job);
        }
    });
    // From the mouse, the keyboard and assistive technology alike.
    auto act = [this](const QModelIndex& index, JobDelegate::Action action) {
        const JobRecord* job = jobAt(index);
        if (!job)
            return;
        m_list->setCurrentIndex(index);
        // Whatever is neither watch nor save is taken as share, so a new action needs a branch of
        // its own here.
        if (action == JobDelegate::Action::watch)
            watch(*job);
        else if (action == JobDelegate::Action::save)
            save(*job);
        else
            share(*job);
    };
    connect(m_delegate, &JobDelegate::actionTriggered, this, act);
    connect(list, &JobListView::actionRequested, this, act);
    column->addWidget(m_list, 1);
    m_noMatch = new QLabel(QStringLiteral("Không khớp kết quả nào."), m_listPage);
    m_noMatch->setObjectName(QStringLiteral("videosNoMatch"));
    setTextColor(m_noMatch, colors::secondaryText);
    m_noMatch->hide();
    // The label has the same stretch as the list, and updateNoMatch() shows just one of the two,
    // so the visible one fills the space under the search field.
    column->addWidget(m_noMatch, 1, Qt::AlignHCenter | Qt::AlignTop);
    m_pull = new PullToRefresh(m_list);
    connect(m_pull, &PullToRefresh::pulled, this, &VideosTab::reload);
    connect(this, &ServiceLoadPage::viewChanged, m_pull, [this](LoadView view) {
        // Content and error both end a load, so the pull indicator is put away for either.
        if (view != LoadView::busy)
            m_pull->loadEnded();
    });
    return m_listPage;
}

void VideosTab::watchPosters(const Session& session) {
    // Posters for the finished rows on screen: asked for once scrolling, resizing or a new list
    // has settled for a moment, so rows flying past fetch nothing.
    m_posters = new PosterLoader(m_platform.videoFrames, session.client(), this);
    // At a ratio of 2 the 80 by 56 place in a row becomes a poster of 160 by 112 pixels.
    m_posters->setPixelRatio(devicePixelRatioF());
    m_delegate->setPosters(m_posters);
    // The overload without arguments drops the job id and repaints the whole viewport; Qt merges
    // requests that arrive close together into one paint.
    connect(m_posters, &PosterLoader::posterReady, m_list->viewport(), qOverload<>(&QWidget::update));
    // A video may be played from here: its framework starts in the background meanwhile.
    if (m_platform.videoPlayers)
        m_platform.videoPlayers->prepare();
    m_posterWait.setSingleShot(true);
    m_posterWait.setInterval(60);
    connect(&m_posterWait, &QTimer::timeout, this, &VideosTab::wantShownPosters);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &VideosTab::postersSoon);
    // These are the filter's signals, not the model's: typing in the search field moves other rows
    // into view as well, without a change in the jobs. A job that becomes done in place arrives as
    // dataChanged.
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &VideosTab::postersSoon);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &VideosTab::postersSoon);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &VideosTab::postersSoon);
    connect(m_filter, &QAbstractItemModel::dataChanged, this, &VideosTab::postersSoon);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &VideosTab::postersSoon);
    m_list->viewport()->installEventFilter(this);
}

// The page is given themeRoot(this) rather than the tab itself, so it has to be closed here. The
// QPointer is null if it has already been deleted.
VideosTab::~VideosTab() {
    // The preview goes with the tab that opened it.
    if (m_preview)
        m_preview->closePage();
}

bool VideosTab::refreshing() const {
    return session().jobs().refreshing();
}

void VideosTab::setPosterCache(std::shared_ptr<PosterCache> cache) {
    // A poster already being made keeps the cache it started with; the new one serves those
    // started afterwards.
    m_posters->setCache(std::move(cache));
}

void VideosTab::postersSoon() {
    // Starting a running timer begins its wait again: events at 0, 40 and 80 ms give a single
    // request at 140 ms.
    m_posterWait.start();
}

void VideosTab::wantShownPosters() {
    QStringList shown;
    if (m_list->isVisible()) {
        const QRect area = m_list->viewport()->rect();
        const QModelIndex first = m_list->indexAt(area.topLeft());
        // Starts at the row under the top left corner, so a long list is not walked from its
        // beginning. If no row is there, the walk starts at 0, and the intersection test below
        // passes over rows above the area.
        for (int row = first.isValid() ? first.row() : 0; row < m_filter->rowCount(); ++row) {
            const QModelIndex index = m_filter->index(row, 0);
            const QRect rect = m_list->visualRect(index);
            // Rows lie in order from top to bottom, so the first one below the area ends the walk.
            if (rect.top() > area.bottom())
                break;
            if (rect.intersects(area) && index.data(JobListModel::DoneRole).toBool())
                shown << index.data(JobListModel::IdRole).toString();
        }
    }
    // Called with an empty list too, as when the list is hidden: the new request replaces the old
    // one, and the loader starts nothing more for rows that have left the screen.
    m_posters->want(shown);
}

VideoPreviewPage* VideosTab::preview() const {
    return m_preview.data();
}

int VideosTab::shownCount() const {
    return m_filter->rowCount();
}

QCoro::Task<ServiceLoadPage::Show> VideosTab::fetch(const ApiClient& /*client*/) {
    // Read by the feed, which puts the list in the model and decides the refresh.
    co_await session().jobs().load();
    // Hands back a function rather than a page, so the choice between list and empty page follows
    // the model as it is when the function is called, which may by then hold a later answer.
    co_return [this] { return listOrEmpty(); };
}

void VideosTab::jobsTaken() {
    // With no job in progress the timer rests; otherwise the list would be repainted 20 times a
    // second for nothing.
    if (anyInProgress(m_model->jobs()))
        m_spin.start();
    else
        m_spin.stop();
    updateNoMatch();
}

QWidget* VideosTab::listOrEmpty() {
    // Counts the model's rows, not the filter's: a search without matches must stay on the list
    // page, where the search field is.
    if (m_model->rowCount() > 0)
        return m_listPage;
    answerIsEmpty();
    return m_emptyPage;
}

QWidget* VideosTab::makeErrorView(const QString& text) {
    auto* retry =
        new QPushButton(themedIcon(QStringLiteral("refresh"), colors::accent, 18), QStringLiteral("Thử lại"));
    retry->setObjectName(QStringLiteral("videosRetry"));
    connect(retry, &QPushButton::clicked, this, &VideosTab::reload);
    auto* page = new EmptyState(QStringLiteral("error"), QStringLiteral("Không tải được danh sách"), text,
                                retry, this);
    page->setObjectName(QStringLiteral("videosError"));
    return page;
}

QString VideosTab::failureMessage(const std::exception_ptr& failure) const {
    // A failure with an API error code gets the text made for it; other exceptions share one
    // general sentence.
    return apiErrorCode(failure) ? failureText(failure) : QStringLiteral("Lỗi không rõ khi tải danh sách");
}

void VideosTab::setSearchText(const QString& text) {
    // The comparison ends the recursion: the nested call finds field and text equal and goes on to
    // the filter, after which the outer call sets the same text once more.
    if (m_search->text() != text)
        m_search->setText(text); // comes back here through textChanged
    m_filter->setSearchText(text);
    updateNoMatch();
}

void VideosTab::updateNoMatch() {
    // With 5 jobs and none matching, the label replaces the list; with no jobs at all it stays
    // hidden, as listOrEmpty() then shows the empty page. When the list comes back, its viewport's
    // Show event asks for posters again.
    const bool none = m_filter->rowCount() == 0 && m_model->rowCount() > 0;
    m_noMatch->setVisible(none);
    m_list->setVisible(!none);
}

// The pointer leads into the model's own list, so it holds only until that list is replaced;
// whoever needs the job for longer has to copy it, as showMenu() does.
const JobRecord* VideosTab::jobAt(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid())
        return nullptr;
    const QModelIndex source = m_filter->mapToSource(proxyIndex);
    return source.isValid() ? &m_model->job(source.row()) : nullptr;
}

void VideosTab::watch(const JobRecord& job) {
    // One preview at a time: a second request is ignored while one is open, but a page that is
    // already closing does not stand in the way of a new one.
    if (m_preview && !m_preview->closing())
        return;
    m_preview = new VideoPreviewPage(m_platform.videoPlayers, videoAddress(session().baseUrl(), job.id),
                                     job.title(), session().cookie().value_or(QString()), themeRoot(this));
    // Played through, its first picture is the row's poster.
    connect(m_preview, &VideoPreviewPage::playedThrough, m_posters,
            [posters = m_posters, id = job.id](const QImage& first) { posters->offerPicture(id, first); });
    // Closed, the keyboard is back on the list, at the row it was opened from.
    m_preview->returnFocusTo(m_list);
}

void VideosTab::save(const JobRecord& job) {
    VideoSave save{.address = videoAddress(session().baseUrl(), job.id),
                   .cookie = session().cookie().value_or(QString()),
                   .limit = session().timings().videoDownload,
                   .dialogs = m_platform.saveFileDialog};
    // The whole video passes by: its poster is made from it.
    save.arrived = [posters = QPointer<PosterLoader>(m_posters), id = job.id](QByteArray start) {
        // The saving may go on after the tab has been destroyed, and the loader is the tab's
        // child.
        if (posters)
            posters->offerVideoStart(id, std::move(start));
    };
    // As much as the loader would fetch by itself: 4 * 1024 * 1024 = 4,194,304 bytes.
    save.startBytes = PosterLoader::videoStartBytes;
    runDetached(startSave(std::move(save)), lcScreens(), {});
}

QCoro::Task<> VideosTab::startSave(VideoSave save) {
    QPointer<VideosTab> self = this;
    // Taken before the first suspension, because session() cannot be called through the tab once
    // it is gone.
    ConnectivityMonitor* monitor = &session().monitor();
    // Named, not a temporary inside the co_await: GCC 12 may destroy such a temporary twice.
    std::function<bool(const QString&)> say = [self](const QString& text) {
        if (self)
            showMessage(self, text);
        // The answer tells the saving code whether the tab was still there to show the text.
        return bool(self);
    };
    const bool queued = co_await saveVideoOrQueue(*monitor, std::move(save), std::move(say));
    if (queued && self)
        showMessage(self, QStringLiteral("Mất mạng — \"Tải video\" sẽ tự chạy khi có mạng (%1 tác vụ chờ)")
                              .arg(monitor->queueLength()));
}

void VideosTab::share(const JobRecord& job) {
    // An empty id would give the path /api/jobs//share, which names no job.
    if (job.id.isEmpty())
        return;
    runDetached(shareLink(job.id), lcScreens(), {});
}

// The id is taken by value: a coroutine's reference parameter would point into the model's record,
// which the next list may replace during the wait.
QCoro::Task<> VideosTab::shareLink(QString jobId) {
    QPointer<VideosTab> self = this;
    QString message;
    try {
        const ApiClient client = session().client();
        const QString link = co_await client.fetchShareLink(jobId);
        // Nothing of the tab, m_platform included, may be touched after the wait until this test
        // has passed.
        if (!self)
            co_return;
        // fetchShareLink() gives an empty text, not an exception, when the answer holds no web
        // address.
        if (link.isEmpty()) {
            message = QStringLiteral("Không lấy được link chia sẻ");
        } else {
            if (m_platform.clipboard)
                m_platform.clipboard->setText(link);
            message = QStringLiteral("Đã copy link chia sẻ ✓");
        }
    } catch (const ApiError& failure) {
        message = failure.message;
    } catch (...) {
        message = QStringLiteral("Lỗi lấy link chia sẻ");
    }
    // An exception skips the test after the wait, so the tab is tested again here.
    if (self)
        showMessage(self, message);
}

void VideosTab::showMenu(const QModelIndex& index, const QPoint& globalPos) {
    const JobRecord* job = jobAt(index);
    if (!job || !job->done())
        return;
    // A copy, because the menu stays open while refreshes replace the model's list; the pointer
    // from jobAt() could be dangling by the time an entry is chosen.
    const JobRecord chosen = *job;
    // Opened without a nested event loop: the list keeps refreshing behind it, and it goes when
    // it closes.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("videoActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(themedIcon(QStringLiteral("play_arrow"), colors::accent),
                    JobDelegate::tooltip(JobDelegate::Action::watch), this,
                    [this, chosen] { watch(chosen); });
    menu->addAction(themedIcon(QStringLiteral("download"), colors::secondaryText),
                    JobDelegate::tooltip(JobDelegate::Action::save), this, [this, chosen] { save(chosen); });
    menu->addAction(themedIcon(QStringLiteral("share"), colors::secondaryText),
                    JobDelegate::tooltip(JobDelegate::Action::share), this,
                    [this, chosen] { share(chosen); });
    menu->popup(globalPos);
}

bool VideosTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        postersSoon();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        // The Menu key, or Shift+F10 on keyboards without one.
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (menuKey && current.isValid()) {
            const QRect row = m_list->visualRect(current);
            // A key press has no mouse position, so the menu opens at the middle of the current
            // row.
            showMenu(current, m_list->viewport()->mapToGlobal(row.center()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quilvo
