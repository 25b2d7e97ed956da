/*
 * Draws a dot in the colour of the monitor's present state. The monitor's changed signal runs
 * redraw(), which renews the hint and asks for a repaint; painting then reads the state afresh, so
 * no copy of it is kept here.
 */
#include "shell/connectivity_chip.h"

#include "service/connectivity_monitor.h"
#include "ui/theme.h"

#include <QPainter>

namespace quilvo {

ConnectivityChip::ConnectivityChip(ConnectivityMonitor& monitor, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor) {
    setObjectName(QStringLiteral("connectivityChip"));
    setFixedSize(10, 10);
    connect(&m_monitor, &ConnectivityMonitor::changed, this, &ConnectivityChip::redraw);
    // Sets the hint for the state found at creation, before any change is signalled.
    redraw();
}

QColor ConnectivityChip::color() const {
    return m_monitor.online() ? colors::online : colors::offline;
}

void ConnectivityChip::redraw() {
    const QString hint = m_monitor.online() ? QStringLiteral("Đang kết nối") : QStringLiteral("Mất mạng");
    setToolTip(hint);
    setAccessibleName(hint);
    update();
}

void ConnectivityChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawEllipse(rect());
}

} // namespace quilvo
