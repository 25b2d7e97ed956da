#pragma once

#include <QWidget>

namespace quilvo {

class ConnectivityMonitor;

// A 10 px dot: green while the service answers, red while it does not.
class ConnectivityChip : public QWidget {
    Q_OBJECT
public:
    explicit ConnectivityChip(ConnectivityMonitor& monitor, QWidget* parent = nullptr);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void redraw();
    ConnectivityMonitor& m_monitor;
};

} // namespace quilvo
