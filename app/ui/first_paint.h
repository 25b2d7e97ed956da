#pragma once

// Header-only, so that the host program, which shows the window, can use it as well.

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quilvo {

// Runs an action once, right after a window's first frame: at the first paint of any of its
// widgets it starts a zero timer, and a window's widgets are painted in one pass from the event
// loop, so the action runs once the whole frame has been painted and flushed. Dies with the window.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& window, std::function<void()> action)
        : QObject(&window)
        , m_window(&window)
        , m_action(std::move(action)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            const auto action = std::move(m_action);
            deleteLater();
            action();
        });
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_action;
};

inline void afterFirstPaint(QWidget& window, std::function<void()> action) {
    new FirstPaintWatcher(window, std::move(action));
}

} // namespace quilvo
