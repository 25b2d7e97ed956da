#pragma once

#include "screens/common/load_view.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

class QStackedLayout;

namespace quilvo {

class ApiClient;
class RetryBackoff;
class Session;

// How a page's loads meet each other and the connection.
struct LoadRules {
    enum class Overlap {
        newestLoad, // the load started last decides what is shown; an older answer is dropped
        lastAnswer, // every answer is shown as it comes: the one that arrives last stays
    };
    Overlap overlap = Overlap::newestLoad;
    // Reports each load to the session's connectivity monitor and reloads by itself after a lost
    // connection, on the retry schedule; otherwise the page neither reports nor retries.
    bool observed = true;
    // A success starts the retry count again (otherwise only a user's reload does).
    bool successResetsRetries = true;
};

// A page that shows one answer of the service: a busy view while its load runs, an error view
// with "Thử lại" when it fails, and its own content once it succeeds. A subclass says what to
// fetch and how to show it, may give its own busy and error views, and calls start() at the end of
// its constructor.
class ServiceLoadPage : public QWidget {
    Q_OBJECT
public:
    ServiceLoadPage(LoadRules rules, Session& session, QWidget* parent = nullptr);
    ~ServiceLoadPage() override;

    LoadView view() const { return m_view; }
    RetryBackoff& backoff() const { return *m_backoff; }
    // Loads started, automatic ones included.
    int loadsStarted() const { return m_loads; }

    // "Thử lại", a pull-to-refresh: the retry count starts again.
    void reload();

signals:
    void viewChanged(quilvo::LoadView view);

protected:
    // What a successful load shows: it builds or fills the content, which replaces whatever was
    // shown. It is called only while the page is there and its answer is the one that decides.
    using Show = std::function<QWidget*()>;

    void start();
    // Fetches the page's records and says how to show them.
    virtual QCoro::Task<Show> fetch(const ApiClient& client) = 0;
    // Called by a Show whose answer holds nothing to show: the view is `empty` then.
    void answerIsEmpty() { m_answerEmpty = true; }
    // An answer from outside a load (a background refresh): shown only where an answer is shown
    // already, never over a running load's busy view or a failed load's error.
    void showRefreshed(const Show& show);
    // A content the page keeps for good (hidden while another view shows): a Show may return it
    // again and again. Any other content is deleted once something replaces it.
    void keepContent(QWidget* content);

    virtual QWidget* makeBusyView();
    // The error view for a failed load's text; its "Thử lại" calls reload().
    virtual QWidget* makeErrorView(const QString& text);
    // The text a failed load shows.
    virtual QString failureMessage(const std::exception_ptr& failure) const;

    Session& session() const { return m_session; }

private:
    void automaticReload();
    void startLoad();
    // Whether load `number`'s outcome is shown when it comes, by the overlap rule.
    bool decides(int number) const;
    QCoro::Task<> load(int number);
    void showAnswer(const Show& show);
    void setContent(QWidget* content, LoadView view);
    void showError(const QString& text);

    LoadRules m_rules;
    Session& m_session;
    RetryBackoff* m_backoff = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_content = nullptr;
    bool m_focusFollows = false;     // the focus was on a view that went
    QPointer<QWidget> m_focusParked; // where Qt put it then
    QList<QWidget*> m_kept;
    LoadView m_view = LoadView::busy;
    bool m_answerEmpty = false;
    int m_loads = 0; // the newest load's number
};

} // namespace quilvo
