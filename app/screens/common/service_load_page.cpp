/*
 * Runs a page's loads as detached coroutines and swaps the busy, error and answer views in one
 * stacked layout. start(), reload() and automaticReload() all go through startLoad(), which
 * numbers the load and puts up the busy view before load() fetches. The outcome is shown only if
 * decides() accepts that number, and then ends in showAnswer() or showError(). Both finish in
 * setContent(), the one place that changes the visible view, m_view and the focus.
 */
#include "screens/common/service_load_page.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "service/api_client.h"
#include "service/failure_text.h"
#include "service/observe_load.h"
#include "service/retry_backoff.h"
#include "service/session.h"
#include "ui/covering_page.h"
#include "ui/message_bar.h"
#include "ui/page_parts.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QApplication>
#include <QPointer>
#include <QStackedLayout>

namespace quilvo {

ServiceLoadPage::ServiceLoadPage(LoadRules rules, Session& session, QWidget* parent)
    : QWidget(parent)
    , m_rules(rules)
    , m_session(session) {
    m_stack = new QStackedLayout(this);
    m_backoff = new RetryBackoff([this] { automaticReload(); }, m_session.timings().retrySchedule, this);
}

ServiceLoadPage::~ServiceLoadPage() {
    // A retry that falls due after the page is gone must not run.
    m_backoff->cancel();
}

void ServiceLoadPage::start() {
    startLoad();
}

void ServiceLoadPage::reload() {
    // Resetting belongs to the user's reload only: automaticReload() leaves the count alone so
    // that the retry schedule goes on instead of starting over.
    m_backoff->reset();
    startLoad();
}

void ServiceLoadPage::automaticReload() {
    if (!isVisible())
        return;
    startLoad(); // the backoff keeps its count
}

void ServiceLoadPage::keepContent(QWidget* content) {
    m_kept.append(content);
    content->setParent(this);
    m_stack->addWidget(content);
}

QWidget* ServiceLoadPage::makeBusyView() {
    auto* spinner = new Spinner(28, 3, colors::accent);
    spinner->setObjectName(QStringLiteral("loadBusy"));
    return centredIn(spinner, this);
}

QWidget* ServiceLoadPage::makeErrorView(const QString& text) {
    return errorView(
        text, [this] { reload(); }, this);
}

QString ServiceLoadPage::failureMessage(const std::exception_ptr& failure) const {
    return failureText(failure);
}

// With loads 1 and 2 running, m_loads is 2: under newestLoad decides(1) is false and decides(2)
// true, under lastAnswer both are true.
bool ServiceLoadPage::decides(int number) const {
    return m_rules.overlap == LoadRules::Overlap::lastAnswer || number == m_loads;
}

void ServiceLoadPage::startLoad() {
    const int number = ++m_loads;
    setContent(makeBusyView(), LoadView::busy);
    runDetached(load(number), lcScreens(),
                [self = QPointer<ServiceLoadPage>(this), number](const QString& text) {
                    if (self && self->decides(number))
                        self->showError(text);
                });
}

// The page may be destroyed while this waits, so members are touched after a co_await only behind
// `self`.
QCoro::Task<> ServiceLoadPage::load(int number) {
    QPointer<ServiceLoadPage> self = this;
    auto stillDecides = [&] { return self && self->decides(number); };
    try {
        // Lives in the coroutine's frame, so the reference fetch() gets stays valid until the
        // fetch has ended.
        const ApiClient client = m_session.client();
        QCoro::Task<Show> fetching = fetch(client);
        Show show;
        if (m_rules.observed) {
            // Every load is observed once, also one whose answer no longer decides.
            const LoadObserver observer{&m_session.monitor(), m_backoff, this,
                                        [self](const QString& text) {
                                            if (self)
                                                showMessage(self, text);
                                        },
                                        m_rules.successResetsRetries};
            show = co_await observeLoad(std::move(fetching), observer);
        } else {
            show = co_await std::move(fetching);
        }
        if (stillDecides())
            showAnswer(show);
    } catch (...) {
        if (stillDecides())
            showError(failureMessage(std::current_exception()));
    }
}

void ServiceLoadPage::showAnswer(const Show& show) {
    // Cleared before the Show runs, because the Show itself may set it through answerIsEmpty();
    // otherwise one empty answer would mark the next ones empty too.
    m_answerEmpty = false;
    QWidget* content = show();
    setContent(content, m_answerEmpty ? LoadView::empty : LoadView::shown);
}

void ServiceLoadPage::showRefreshed(const Show& show) {
    if (m_view == LoadView::shown || m_view == LoadView::empty)
        showAnswer(show);
}

void ServiceLoadPage::setContent(QWidget* content, LoadView view) {
    // Read before the old view leaves the stack, since Qt moves the focus away from a widget that
    // is hidden.
    const QWidget* focused = QApplication::focusWidget();
    const bool focusOnOldView =
        m_content && m_content != content && focused && m_content->isAncestorOf(focused);
    if (m_content && m_content != content && !m_kept.contains(m_content)) {
        m_stack->removeWidget(m_content);
        // Deleted later, not at once: the call may come from a click on a button inside this very
        // view, as with "Thử lại".
        m_content->deleteLater();
    }
    m_content = content;
    // A kept content is in the stack already and is only raised again; a new one has index -1 and
    // is added.
    if (m_stack->indexOf(content) < 0) {
        content->setParent(this);
        m_stack->addWidget(content);
    }
    m_stack->setCurrentWidget(content);
    // The focus on a view that goes ("Thử lại") comes to the first control of the next view that
    // has one (after the busy view), unless the user has put it somewhere else meanwhile: Qt
    // would leave it nowhere, or on whatever follows in the window.
    if (focusOnOldView)
        m_focusFollows = true;
    else if (m_focusFollows && QApplication::focusWidget() != m_focusParked)
        m_focusFollows = false;
    // Example: "Thử lại" has the focus and is clicked. If the busy view offers no control,
    // m_focusFollows stays true and the focus's place is noted; when the answer comes and the
    // focus is still there, the answer's first control gets it.
    if (m_focusFollows) {
        if (focusFirstControl(content))
            m_focusFollows = false;
        else
            m_focusParked = QApplication::focusWidget();
    }
    // Stored before the signal, so a slot that asks view() gets the new value.
    m_view = view;
    emit viewChanged(view);
}

void ServiceLoadPage::showError(const QString& text) {
    setContent(makeErrorView(text), LoadView::error);
}

} // namespace quilvo
