#pragma once

#include "core/timings.h"
#include "service/model_record.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quilvo {

class CardGrid;
class ConnectivityMonitor;
class RetryBackoff;

// The "Mô hình" tab: the service's generation models as cards in a grid. It loads them when it
// is created, reloads by itself after lost connections (the retry backoff) and on "Thử lại" or a
// pull past the top of the grid; a card opens the create-video dialog.
class ModelsTab : public QWidget {
    Q_OBJECT
public:
    enum class View { busy, error, empty, grid };

    ModelsTab(ConnectivityMonitor& monitor, Timings timings, QString baseUrl, std::optional<QString> cookie,
              QWidget* parent = nullptr);
    ~ModelsTab() override;

    View view() const { return m_view; }
    RetryBackoff& backoff() const { return *m_backoff; }
    // The load the tab shows: counts up with every load started.
    int loadsStarted() const { return m_loads; }
    CardGrid* grid() const { return m_grid; }

    void manualReload();
    // Opens the create-video dialog for a model, or says that a sign-in is needed.
    void openModel(const ModelRecord& model);

signals:
    // The view changed (busy, error, empty or grid).
    void viewChanged(ModelsTab::View view);

private:
    void automaticReload();
    void startLoad();
    QCoro::Task<> load(int generation);
    void setContent(QWidget* content, View view);
    void showBusy();
    void showError(const QString& text);
    void showModels(const std::vector<ModelRecord>& models);

    ConnectivityMonitor& m_monitor;
    Timings m_timings;
    QString m_baseUrl;
    std::optional<QString> m_cookie;
    RetryBackoff* m_backoff = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    CardGrid* m_grid = nullptr;
    View m_view = View::busy;
    int m_loads = 0;
};

} // namespace quilvo
