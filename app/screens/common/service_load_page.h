#pragma once

#include "core/timings.h"
#include "screens/common/load_view.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace quilvo {

class ApiClient;
class ConnectivityMonitor;
class RetryBackoff;

// A tab that shows one answer of the service: a busy indicator while its load runs, an error
// panel with "Thử lại" when it fails, and its own content once it succeeds. Each load is observed
// once (the connectivity monitor learns of it; a lost connection schedules the tab's automatic
// reload); a newer load decides what is shown. A subclass says what to fetch and how to show it,
// and calls start() at the end of its constructor.
class ServiceLoadPage : public QWidget {
    Q_OBJECT
public:
    ServiceLoadPage(ConnectivityMonitor& monitor, Timings timings, QString baseUrl,
                    std::optional<QString> cookie, QWidget* parent = nullptr);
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
    // What a successful load shows: it builds the content, which replaces whatever was shown. It is
    // called only while the page is there and its load is the one that decides.
    using Show = std::function<QWidget*()>;

    void start();
    // Fetches the page's records and says how to show them.
    virtual QCoro::Task<Show> fetch(const ApiClient& client) = 0;
    // Called by a Show whose answer holds nothing to show: the view is `empty` then.
    void answerIsEmpty() { m_answerEmpty = true; }

    QString baseUrl() const { return m_baseUrl; }
    const std::optional<QString>& cookie() const { return m_cookie; }
    Timings timings() const { return m_timings; }
    QWidget* content() const { return m_content; }

private:
    void automaticReload();
    void startLoad();
    QCoro::Task<> load(int generation);
    void setContent(QWidget* content, LoadView view);
    void showError(const QString& text);

    ConnectivityMonitor& m_monitor;
    Timings m_timings;
    QString m_baseUrl;
    std::optional<QString> m_cookie;
    RetryBackoff* m_backoff = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    LoadView m_view = LoadView::busy;
    bool m_answerEmpty = false;
    int m_loads = 0; // the newest load's number: it decides what is shown
};

} // namespace quilvo
