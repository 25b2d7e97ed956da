#include "screens/videos/videos_tab.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "platform/clipboard.h"
#include "platform/save_file_dialog.h"
#include "screens/preview/video_preview_page.h"
#include "screens/videos/job_delegate.h"
#include "screens/videos/job_list_model.h"
#include "screens/videos/job_list_view.h"
#include "service/api_client.h"
#include "service/connectivity_monitor.h"
#include "service/observe_load.h"
#include "service/retry_backoff.h"
#include "service/video_save.h"
#include "ui/empty_state.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/pull_to_refresh.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quilvo {

VideosTab::VideosTab(ConnectivityMonitor& monitor, Timings timings, PlatformServices platform,
                     QString baseUrl, std::optional<QString> cookie, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_timings(timings)
    , m_platform(platform)
    , m_baseUrl(std::move(baseUrl))
    , m_cookie(std::move(cookie)) {
    m_stack = new QStackedLayout(this);

    m_busyPage = new QWidget(this);
    auto* busyLayout = new QVBoxLayout(m_busyPage);
    auto* spinner = new Spinner(28, 3, colors::accent, m_busyPage);
    spinner->setObjectName(QStringLiteral("videosBusy"));
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_busyPage);

    m_emptyPage = new EmptyState(QStringLiteral("movie"), QStringLiteral("Chưa có video nào"),
                                 QStringLiteral("Vào tab Mô hình → bấm chọn model để tạo video đầu tiên."),
                                 nullptr, this);
    m_emptyPage->setObjectName(QStringLiteral("videosEmpty"));
    m_stack->addWidget(m_emptyPage);

    // The list: search on top, the jobs below.
    m_listPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(24, 18, 24, 0);
    column->setSpacing(14);
    m_search = new QLineEdit(m_listPage);
    m_search->setObjectName(QStringLiteral("videosSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm theo tên model hoặc trạng thái…"));
    m_search->setAccessibleName(QStringLiteral("Tìm video"));
    m_search->addAction(themedIcon(QStringLiteral("search"), colors::secondaryText, 20),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &VideosTab::setSearchText);
    column->addWidget(m_search);

    m_model = new JobListModel(this);
    m_filter = new JobFilterModel(m_model, this);
    m_delegate = new JobDelegate(this);
    auto* list = new JobListView(m_delegate, m_listPage);
    m_list = list;
    m_list->setObjectName(QStringLiteral("videosList"));
    m_list->setAccessibleName(QStringLiteral("Danh sách video"));
    m_list->setModel(m_filter);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->installEventFilter(this);
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        showMenu(m_list->indexAt(pos), m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_delegate, &JobDelegate::rowActivated, this, [this](const QModelIndex& index) {
        if (const JobRecord* job = jobAt(index)) {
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
    column->addWidget(m_noMatch, 1, Qt::AlignHCenter | Qt::AlignTop);
    m_pull = new PullToRefresh(m_list);
    connect(m_pull, &PullToRefresh::pulled, this, &VideosTab::reload);
    m_stack->addWidget(m_listPage);

    m_backoff = new RetryBackoff([this] { load(); }, m_timings.retrySchedule, this);
    m_refresh.setInterval(m_timings.videosRefresh);
    connect(&m_refresh, &QTimer::timeout, this, [this] { runDetached(tick(), lcScreens(), {}); });
    // The arcs of jobs in progress turn while the list shows them.
    m_spin.setInterval(50);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        m_delegate->setSpinnerAngle(m_angle);
        m_list->viewport()->update();
    });
    reload();
}

VideosTab::~VideosTab() {
    // The preview goes with the tab that opened it.
    if (m_preview)
        m_preview->closePage();
    m_refresh.stop();
    m_backoff->cancel();
}

VideoPreviewPage* VideosTab::preview() const {
    return m_preview.data();
}

int VideosTab::shownCount() const {
    return m_filter->rowCount();
}

void VideosTab::reload() {
    m_backoff->reset();
    load();
}

void VideosTab::load() {
    ++m_loads;
    setView(LoadView::busy);
    runDetached(loadJobs(), lcScreens(), [self = QPointer<VideosTab>(this)](const QString&) {
        if (self)
            self->showError(QStringLiteral("Lỗi không rõ khi tải danh sách"));
    });
}

QCoro::Task<> VideosTab::loadJobs() {
    QPointer<VideosTab> self = this;
    // The attempt count returns to 0 only on a reload by the user.
    const LoadObserver observer{&m_monitor, m_backoff, this,
                                [self](const QString& text) {
                                    if (self)
                                        showMessage(self, text);
                                },
                                false};
    // Loads may overlap: whichever answers last sets the list.
    try {
        std::vector<JobRecord> jobs =
            co_await observeLoad(ApiClient(m_baseUrl, m_cookie, m_timings).fetchJobs(), observer);
        if (!self)
            co_return;
        showJobs(std::move(jobs));
        decideRefresh();
    } catch (const ApiError& failure) {
        if (self)
            showError(failure.message);
    } catch (...) {
        if (self)
            showError(QStringLiteral("Lỗi không rõ khi tải danh sách"));
    }
}

QCoro::Task<> VideosTab::tick() {
    QPointer<VideosTab> self = this;
    try {
        std::vector<JobRecord> jobs = co_await ApiClient(m_baseUrl, m_cookie, m_timings).fetchJobs();
        if (self)
            showTickedJobs(std::move(jobs));
    } catch (...) {
        // A tick says nothing: the next one tries again.
    }
}

void VideosTab::decideRefresh() {
    m_refresh.stop();
    if (anyInProgress(m_model->jobs()))
        m_refresh.start();
}

void VideosTab::showJobs(std::vector<JobRecord> jobs) {
    m_model->replace(std::move(jobs));
    setView(m_model->rowCount() == 0 ? LoadView::empty : LoadView::shown);
    updateSpinAndMatch();
}

void VideosTab::showTickedJobs(std::vector<JobRecord> jobs) {
    // A tick only moves between the list and the empty view: a load still running keeps its busy
    // view, and a failed one keeps its error and its "Thử lại".
    m_model->replace(std::move(jobs));
    if (m_view == LoadView::shown || m_view == LoadView::empty)
        setView(m_model->rowCount() == 0 ? LoadView::empty : LoadView::shown);
    updateSpinAndMatch();
}

void VideosTab::updateSpinAndMatch() {
    if (anyInProgress(m_model->jobs()))
        m_spin.start();
    else
        m_spin.stop();
    updateNoMatch();
}

void VideosTab::showError(const QString& text) {
    if (m_errorPage) {
        m_stack->removeWidget(m_errorPage);
        m_errorPage->deleteLater();
    }
    auto* retry =
        new QPushButton(themedIcon(QStringLiteral("refresh"), colors::accent, 18), QStringLiteral("Thử lại"));
    retry->setObjectName(QStringLiteral("videosRetry"));
    connect(retry, &QPushButton::clicked, this, &VideosTab::reload);
    m_errorPage = new EmptyState(QStringLiteral("error"), QStringLiteral("Không tải được danh sách"), text,
                                 retry, this);
    m_errorPage->setObjectName(QStringLiteral("videosError"));
    m_stack->addWidget(m_errorPage);
    setView(LoadView::error);
}

void VideosTab::setView(LoadView view) {
    m_view = view;
    if (view != LoadView::busy && m_pull)
        m_pull->loadEnded();
    QWidget* page = view == LoadView::busy    ? m_busyPage
                    : view == LoadView::error ? m_errorPage
                    : view == LoadView::empty ? m_emptyPage
                                              : m_listPage;
    if (page && m_stack->currentWidget() != page)
        m_stack->setCurrentWidget(page);
    emit viewChanged(view);
}

void VideosTab::setSearchText(const QString& text) {
    if (m_search->text() != text)
        m_search->setText(text); // comes back here through textChanged
    m_filter->setSearchText(text);
    updateNoMatch();
}

void VideosTab::updateNoMatch() {
    const bool none = m_filter->rowCount() == 0 && m_model->rowCount() > 0;
    m_noMatch->setVisible(none);
    m_list->setVisible(!none);
}

const JobRecord* VideosTab::jobAt(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid())
        return nullptr;
    const QModelIndex source = m_filter->mapToSource(proxyIndex);
    return source.isValid() ? &m_model->job(source.row()) : nullptr;
}

void VideosTab::watch(const JobRecord& job) {
    if (m_preview)
        return;
    m_preview = new VideoPreviewPage(m_platform.videoPlayers, videoAddress(m_baseUrl, job.id), job.title(),
                                     m_cookie.value_or(QString()), themeRoot(this));
    // Closed, the keyboard is back on the list, at the row it was opened from.
    m_preview->returnFocusTo(m_list);
}

void VideosTab::save(const JobRecord& job) {
    VideoSave save{videoAddress(m_baseUrl, job.id), m_cookie.value_or(QString()), m_timings.videoDownload,
                   m_platform.saveFileDialog};
    runDetached(startSave(std::move(save)), lcScreens(), {});
}

QCoro::Task<> VideosTab::startSave(VideoSave save) {
    QPointer<VideosTab> self = this;
    ConnectivityMonitor* monitor = &m_monitor;
    // Named, not a temporary inside the co_await: GCC 12 may destroy such a temporary twice.
    std::function<bool(const QString&)> say = [self](const QString& text) {
        if (self)
            showMessage(self, text);
        return bool(self);
    };
    const bool queued = co_await saveVideoOrQueue(*monitor, std::move(save), std::move(say));
    if (queued && self)
        showMessage(self, QStringLiteral("Mất mạng — \"Tải video\" sẽ tự chạy khi có mạng (%1 tác vụ chờ)")
                              .arg(monitor->queueLength()));
}

void VideosTab::share(const JobRecord& job) {
    if (job.id.isEmpty())
        return;
    runDetached(shareLink(job.id), lcScreens(), {});
}

QCoro::Task<> VideosTab::shareLink(QString jobId) {
    QPointer<VideosTab> self = this;
    QString message;
    try {
        const QString link = co_await ApiClient(m_baseUrl, m_cookie, m_timings).fetchShareLink(jobId);
        if (!self)
            co_return;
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
    if (self)
        showMessage(self, message);
}

void VideosTab::showMenu(const QModelIndex& index, const QPoint& globalPos) {
    const JobRecord* job = jobAt(index);
    if (!job || !job->done())
        return;
    const JobRecord chosen = *job;
    QMenu menu(this);
    menu.addAction(themedIcon(QStringLiteral("play_arrow"), colors::accent),
                   JobDelegate::tooltip(JobDelegate::Action::watch), this, [this, chosen] { watch(chosen); });
    menu.addAction(themedIcon(QStringLiteral("download"), colors::secondaryText),
                   JobDelegate::tooltip(JobDelegate::Action::save), this, [this, chosen] { save(chosen); });
    menu.addAction(themedIcon(QStringLiteral("share"), colors::secondaryText),
                   JobDelegate::tooltip(JobDelegate::Action::share), this, [this, chosen] { share(chosen); });
    menu.exec(globalPos);
}

bool VideosTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        if (key->key() == Qt::Key_Menu && current.isValid()) {
            const QRect row = m_list->visualRect(current);
            showMenu(current, m_list->viewport()->mapToGlobal(row.center()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quilvo
