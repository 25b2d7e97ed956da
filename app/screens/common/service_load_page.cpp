#include "screens/common/service_load_page.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "service/api_client.h"
#include "service/failure_text.h"
#include "service/observe_load.h"
#include "service/retry_backoff.h"
#include "ui/message_bar.h"
#include "ui/page_parts.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quilvo {

ServiceLoadPage::ServiceLoadPage(ConnectivityMonitor& monitor, Timings timings, QString baseUrl,
                                 std::optional<QString> cookie, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_timings(timings)
    , m_baseUrl(std::move(baseUrl))
    , m_cookie(std::move(cookie)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_backoff = new RetryBackoff([this] { automaticReload(); }, m_timings.retrySchedule, this);
}

ServiceLoadPage::~ServiceLoadPage() {
    // A retry that falls due after the tab is gone must not run.
    m_backoff->cancel();
}

void ServiceLoadPage::start() {
    startLoad();
}

void ServiceLoadPage::reload() {
    m_backoff->reset();
    startLoad();
}

void ServiceLoadPage::automaticReload() {
    if (!isVisible())
        return;
    startLoad(); // the backoff keeps its count
}

void ServiceLoadPage::startLoad() {
    const int generation = ++m_loads;
    auto* spinner = new Spinner(28, 3, colors::accent);
    spinner->setObjectName(QStringLiteral("loadBusy"));
    setContent(centredIn(spinner, this), LoadView::busy);
    runDetached(load(generation), lcScreens(),
                [self = QPointer<ServiceLoadPage>(this), generation](const QString& text) {
                    if (self && generation == self->m_loads)
                        self->showError(text);
                });
}

QCoro::Task<> ServiceLoadPage::load(int generation) {
    QPointer<ServiceLoadPage> self = this;
    const LoadObserver observer{&m_monitor, m_backoff, this,
                                [self](const QString& text) {
                                    if (self)
                                        showMessage(self, text);
                                },
                                true};
    // A newer load decides what is shown; this one is still observed once.
    auto current = [&] { return self && generation == self->m_loads; };
    try {
        const Show show = co_await observeLoad(fetch(ApiClient(m_baseUrl, m_cookie, m_timings)), observer);
        if (current()) {
            m_answerEmpty = false;
            QWidget* content = show();
            setContent(content, m_answerEmpty ? LoadView::empty : LoadView::shown);
        }
    } catch (...) {
        if (current())
            showError(failureText(std::current_exception()));
    }
}

void ServiceLoadPage::setContent(QWidget* content, LoadView view) {
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    content->setParent(this);
    m_layout->addWidget(content);
    m_view = view;
    emit viewChanged(view);
}

void ServiceLoadPage::showError(const QString& text) {
    setContent(errorView(
                   text, [this] { reload(); }, this),
               LoadView::error);
}

} // namespace quilvo
