#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace quilvo {

class ConnectivityMonitor;

// The service did not answer at start-up: which server was tried, the actions waiting for it,
// and a retry button. The pending line follows the monitor live.
class OfflineScreen : public QWidget {
    Q_OBJECT
public:
    OfflineScreen(ConnectivityMonitor& monitor, const QString& baseUrl, QWidget* parent = nullptr);

    // The amber line's text; empty while nothing waits.
    QString pendingText() const;

signals:
    // "Thử lại": the user wants the service tried again.
    void retryRequested();

private:
    void redraw();

    ConnectivityMonitor& m_monitor;
    QWidget* m_pendingBox;
    QLabel* m_pendingLabel;
};

} // namespace quilvo
