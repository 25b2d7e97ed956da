/*
 * Draws a three-quarter arc from an angle that a timer advances; the show and hide events start
 * and stop that timer, so a hidden widget causes no ticks.
 */
#include "ui/spinner.h"

#include <QPainter>

namespace quilvo {

Spinner::Spinner(int size, int lineWidth, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_lineWidth(lineWidth)
    , m_color(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Đang tải…"));
    m_turn.setInterval(16);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // 45 steps of 8 degrees make one turn, about 720 ms at 16 ms a step.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = m_lineWidth / 2.0 + 0.5;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles in 1/16 degree, counter-clockwise.
    painter.drawArc(circle, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}

} // namespace quilvo
