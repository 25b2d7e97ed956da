#include "ui/pull_to_refresh.h"

#include "ui/spinner.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <limits>

namespace quilvo {

PullToRefresh::PullToRefresh(QAbstractScrollArea* area)
    : QObject(area)
    , m_area(area) {
    area->viewport()->installEventFilter(this);
}

void PullToRefresh::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

void PullToRefresh::pull() {
    if (!m_indicator) {
        // A white disc with the turning arc, over the top of the area; it does not scroll.
        m_indicator = new QWidget(m_area);
        m_indicator->setObjectName(QStringLiteral("pullIndicator"));
        m_indicator->setAccessibleName(QStringLiteral("Đang tải lại"));
        m_indicator->setAttribute(Qt::WA_StyledBackground);
        m_indicator->setStyleSheet(
            QStringLiteral("QWidget#pullIndicator { background: white; border: 1px solid "
                           "%1; border-radius: 18px; }")
                .arg(colors::border.name()));
        m_indicator->setFixedSize(36, 36);
        auto* spinner = new Spinner(20, 2, colors::accent, m_indicator);
        spinner->move(8, 8);
    }
    m_indicator->move((m_area->width() - m_indicator->width()) / 2, 12);
    m_indicator->show();
    m_indicator->raise();
    emit pulled();
}

void PullToRefresh::loadEnded() {
    if (m_indicator)
        m_indicator->hide();
}

bool PullToRefresh::showsIndicator() const {
    return m_indicator && m_indicator->isVisible();
}

bool PullToRefresh::atTop() const {
    const QScrollBar* bar = m_area->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A pause between wheel turns starts a new gesture.
        if (!m_lastWheel.isValid() || m_lastWheel.elapsed() > 700)
            m_wheel = 0;
        m_lastWheel.start();
        if (delta <= 0 || !atTop()) {
            m_wheel = 0;
            break;
        }
        m_wheel += delta;
        if (m_wheel >= wheelDistance) {
            m_wheel = std::numeric_limits<int>::min() / 2; // once per gesture
            pull();
        }
        break;
    }
    case QEvent::MouseButtonPress:
        m_pulledThisDrag = false;
        m_dragStart.reset();
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && atTop())
            m_dragStart = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        break;
    case QEvent::MouseMove:
        if (m_dragStart && !m_pulledThisDrag &&
            static_cast<QMouseEvent*>(event)->globalPosition().y() - *m_dragStart >= dragDistance) {
            m_pulledThisDrag = true;
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->setDown(false); // the press becomes the pull, not a click
            pull();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragStart.reset();
        break;
    default:
        break;
    }
    return false;
}

} // namespace quilvo
