/*
 * Builds the window content around one table of tabs and one live page. A rail click or a refresh
 * ends in showPage, which retires the old page and makes the next from the selected index and the
 * reload count. Finished jobs take a second path: they gather for one turn of the event loop, go
 * out as desktop notifications, and a click on one comes back through showJob, which selects the
 * videos tab. The API keys page lies over all of this, outside the layouts, so its size and
 * removal are handled by hand.
 */
#include "shell/home_shell.h"

#include "screens/account/account_tab.h"
#include "screens/api_keys/api_keys_page.h"
#include "screens/models/models_tab.h"
#include "screens/pricing/pricing_tab.h"
#include "screens/videos/videos_tab.h"

#include "platform/desktop_notifier.h"
#include "screens/preview/video_preview_page.h"
#include "service/job_feed.h"
#include "service/session.h"
#include "shell/app_context.h"
#include "shell/connectivity_chip.h"
#include "shell/navigation_rail.h"
#include "ui/app_logo.h"
#include "ui/covering_page.h"
#include "ui/exact_text.h"
#include "ui/page_parts.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace quilvo {

// The order here is the order in the rail, and a position in it is what selectTab takes and
// m_selectedTab holds: 0 opens the models. The keys end up in object names, "tab_models" for the
// rail button and "models0" for the page.
const std::array<HomeShell::Tab, 4>& HomeShell::tabs() {
    static const std::array<Tab, 4> all{{
        {TabId::models, "models", QStringLiteral("Mô hình"), "video_library"},
        {TabId::videos, "videos", QStringLiteral("Video của tôi"), "movie"},
        {TabId::pricing, "pricing", QStringLiteral("Bảng giá credit"), "payments"},
        {TabId::account, "account", QStringLiteral("Tài khoản"), "person"},
    }};
    return all;
}

HomeShell::HomeShell(AppContext& context, Session& session, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_session(session) {
    setObjectName(QStringLiteral("homeShell"));
    connect(&m_session.jobs(), &JobFeed::jobFinished, this, &HomeShell::tellFinished);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QList<NavigationRail::Destination> destinations;
    for (const Tab& tab : tabs())
        destinations.append({tab.label, QLatin1String(tab.icon)});
    m_rail = new NavigationRail(destinations, this);
    for (int i = 0; i < int(tabs().size()); ++i)
        m_rail->tab(i)->setObjectName(QStringLiteral("tab_%1").arg(QLatin1String(tabs()[size_t(i)].key)));
    connect(m_rail, &NavigationRail::tabChosen, this, &HomeShell::selectTab);
    connect(m_rail, &NavigationRail::refreshRequested, this, &HomeShell::refresh);
    row->addWidget(m_rail);

    row->addWidget(divider(Qt::Vertical, this));

    // Main column: header bar, then the page.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const TitleBar titleBar = makeTitleBar(this);
    QWidget* header = titleBar.bar;
    QHBoxLayout* headerLayout = titleBar.row;
    m_title = new ExactLabel(QString(), header);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_title->setFont(themeFont(16.5, QFont::ExtraBold));
    headerLayout->addWidget(m_title);
    headerLayout->addStretch();
    headerLayout->addWidget(new ConnectivityChip(m_context.monitor, header));
    column->addWidget(header);
    m_pageArea = new QVBoxLayout;
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pageArea, 1);
    row->addLayout(column, 1);

    // Must come last: showPage uses the title, the rail and the page area without checking them.
    // It also gives the rail its first selection.
    showPage();
}

// Reached from the rail's clicks and from showJob. An index outside the table is ignored, so
// showPage can index it unchecked.
void HomeShell::selectTab(int index) {
    // Choosing the open tab again keeps its page.
    if (index < 0 || index >= int(tabs().size()) || index == m_selectedTab)
        return;
    m_selectedTab = index;
    showPage();
}

// The count is shared by all tabs and is not reset by a tab change: after one refresh on "models0"
// the page is "models1", and the videos tab then opens as "videos1".
void HomeShell::refresh() {
    ++m_reloadCount;
    showPage();
}

// The old page is only scheduled for deletion, so it lives on until control is back in the event
// loop. m_page points at the new one before this returns and never at a deleted page.
void HomeShell::showPage() {
    // The identity (key + reload count) changed: the old page goes with all its state.
    if (m_page)
        m_page->deleteLater();
    const Tab& tab = tabs()[size_t(m_selectedTab)];
    m_title->setText(tab.label);
    m_rail->setSelected(m_selectedTab);
    m_page = createPage(tab.id);
    m_page->setObjectName(QLatin1String(tab.key) + QString::number(m_reloadCount));
    m_pageArea->addWidget(m_page);
    // Sent last, when the page is named, in the layout and already returned by page().
    emit pageCreated(m_page->objectName());
}

void HomeShell::openApiKeys() {
    if (m_pushed)
        return;
    // A full page over the shell; going back leaves the account tab as it was.
    auto* keys = new ApiKeysPage(m_session, this);
    // The page is in no layout, so it gets the shell's whole area here and again in resizeEvent.
    keys->setGeometry(rect());
    keys->show();
    keys->raise();
    focusFirstControl(keys); // a named control, never the page itself
    // Works through m_pushed, not `keys`: showJob may have dismissed the page and cleared the
    // pointer already, and then there is nothing left to do.
    connect(keys, &ApiKeysPage::back, this, [this] {
        if (m_pushed)
            m_pushed->dismiss(); // the focus goes back to what opened it
        // Cleared at once, since openApiKeys does nothing while this is set.
        m_pushed = nullptr;
    });
    m_pushed = keys;
}

void HomeShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pushed)
        m_pushed->setGeometry(rect());
}

// Gives a page with the shell as parent; showPage names it and puts it in the layout. A new TabId
// needs a case here as well as a row in tabs(), because running past the switch is undefined
// behaviour.
QWidget* HomeShell::createPage(TabId tab) {
    switch (tab) {
    case TabId::models: {
        auto* models = new ModelsTab(m_session, this);
        models->setVideoFrames(m_context.platform.videoFrames);
        return models;
    }
    case TabId::videos: {
        auto* videos = new VideosTab(m_session, m_context.platform, this);
        videos->setPosterCache(m_context.posters);
        return videos;
    }
    case TabId::pricing:
        return new PricingTab(m_session, m_context.platform.urlLauncher, this);
    case TabId::account: {
        auto* account =
            new AccountTab(m_session, m_context.platform.urlLauncher, m_context.build.webSiteUrl, this);
        connect(account, &AccountTab::openApiKeys, this, &HomeShell::openApiKeys);
        // Signing in and out is not done here: both requests are passed on as the shell's own
        // signals.
        connect(account, &AccountTab::signOutRequested, this, &HomeShell::signOutRequested);
        connect(account, &AccountTab::signInRequested, this, &HomeShell::signInRequested);
        return account;
    }
    }
    Q_UNREACHABLE();
}

void HomeShell::tellFinished(const JobRecord& job) {
    // Every job that ended in the list just read arrives in one go: told together once it is in.
    m_finishedToTell.push_back(job);
    // Only the first job of a batch starts the timer. With five jobs in one go the size is 1 once,
    // so one call tells all five.
    if (m_finishedToTell.size() == 1)
        QTimer::singleShot(0, this, &HomeShell::tellFinishedTogether);
}

void HomeShell::tellFinishedTogether() {
    // Emptied before any return below: jobs left in the list would keep its size from being 1
    // again, and no later batch would start the timer.
    const std::vector<JobRecord> finished = std::exchange(m_finishedToTell, {});
    DesktopNotifier* notifier = m_context.platform.notifier;
    // In front of the user, the list says it.
    if (!notifier || isActiveWindow() || finished.empty())
        return;
    // A few by name; a desktop buried under thousands of them helps nobody.
    constexpr size_t toldByName = 3;
    // A notification may be clicked after the shell is gone, so the callbacks check this guarded
    // pointer. They also hold their own copy of the job, as `finished` ends with this function.
    QPointer<HomeShell> self = this;
    for (size_t i = 0; i < std::min(finished.size(), toldByName); ++i) {
        const JobRecord& job = finished[i];
        const bool done = job.done();
        notifier->notify(done ? QStringLiteral("Video đã xong") : QStringLiteral("Video bị lỗi"),
                         done ? QStringLiteral("%1 — bấm để xem video").arg(job.title())
                              : QStringLiteral("%1 — không tạo được video").arg(job.title()),
                         [self, job] {
                             if (self)
                                 self->showJob(job);
                         });
    }
    if (finished.size() > toldByName) {
        // With 7 finished, 3 are named and 4 remain. If 3 of those are done, the title counts 3
        // and the body mentions 1 failed; if none is done, the title counts the 4 failed and the
        // body is the general one.
        const auto rest = finished.begin() + qsizetype(toldByName);
        const auto done =
            std::count_if(rest, finished.end(), [](const JobRecord& job) { return job.done(); });
        const auto failed = std::distance(rest, finished.end()) - done;
        const QString title = done > 0 ? QStringLiteral("%1 video đã xong").arg(done)
                                       : QStringLiteral("%1 video bị lỗi").arg(failed);
        const QString body = done > 0 && failed > 0
                                 ? QStringLiteral("và %1 video bị lỗi — bấm để xem danh sách").arg(failed)
                                 : QStringLiteral("Bấm để xem danh sách video");
        // The summary stands for no single video, so an empty record is passed just to bring up
        // the list.
        notifier->notify(title, body, [self] {
            if (self)
                self->showJob(JobRecord{});
        });
    }
    // Once for the whole batch, however many notifications it gave.
    notifier->requestAttention();
}

void HomeShell::showJob(const JobRecord& job) {
    QWidget* top = window();
    // Takes away only the minimized flag, so a maximized window comes back maximized.
    top->setWindowState((top->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    top->show();
    top->raise();
    top->activateWindow();
    // A dialog in the middle of being filled in stays as it is: only the window comes up.
    if (QApplication::activeModalWidget())
        return;
    // The pushed page covers the whole shell and would hide the videos tab selected next.
    if (m_pushed) {
        m_pushed->dismiss();
        m_pushed = nullptr;
    }
    for (int i = 0; i < int(tabs().size()); ++i) {
        if (tabs()[size_t(i)].id == TabId::videos)
            selectTab(i);
    }
    // Read after selectTab, which may have replaced the page. A job that is not done has no video
    // to play, so the list is as far as it goes.
    auto* videos = qobject_cast<VideosTab*>(m_page);
    if (!videos || !job.done())
        return;
    if (VideoPreviewPage* open = videos->preview())
        open->closePage(); // another video's
    videos->watch(job);
}

} // namespace quilvo
