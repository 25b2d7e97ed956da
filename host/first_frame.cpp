#include "first_frame.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#ifdef Q_OS_WIN
#include "win32/windows_host.h"
#endif

namespace quilvo {

namespace {

Q_LOGGING_CATEGORY(lcHost, "quilvo.host", QtInfoMsg)

void setConcealed(QWidget& window, bool concealed) {
#ifdef Q_OS_WIN
    win32::setCloaked(reinterpret_cast<HWND>(window.winId()), concealed);
#else
    window.setWindowOpacity(concealed ? 0.0 : 1.0);
#endif
}

// Waits for the first paint of any widget of the window. A window's widgets are painted in one
// pass from the event loop, so a zero timer started at the first paint runs once the whole frame
// has been painted and flushed.
class FirstFrameWatcher : public QObject {
public:
    FirstFrameWatcher(QWidget& window, std::function<void()> onFirstFrame)
        : QObject(&window)
        , m_window(&window)
        , m_onFirstFrame(std::move(onFirstFrame)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { reveal(); });
        return false;
    }

private:
    void reveal() {
        setConcealed(*m_window, false);
        qCDebug(lcHost) << "first frame painted";
        if (m_onFirstFrame)
            m_onFirstFrame();
        deleteLater();
    }

    QWidget* m_window;
    std::function<void()> m_onFirstFrame;
};

} // namespace

void showAfterFirstFrame(QWidget& window, std::function<void()> onFirstFrame) {
    new FirstFrameWatcher(window, std::move(onFirstFrame));
    setConcealed(window, true);
    window.show();
}

} // namespace quilvo
