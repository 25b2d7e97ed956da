#include "first_frame.h"

#include "host_logging.h"
#include "ui/first_paint.h"

#include <QWidget>
#ifdef Q_OS_WIN
#include "win32/windows_host.h"

#include <QGuiApplication>
#endif

namespace quilvo {

namespace {

#ifdef Q_OS_WIN
// Windows' own windows are cloaked (a transparent window would still take the clicks meant for
// what lies under it); any other platform's, such as the headless one, made transparent.
bool cloaksWindows() {
    return QGuiApplication::platformName() == QLatin1String("windows");
}
#endif

void setConcealed(QWidget& window, bool concealed) {
#ifdef Q_OS_WIN
    if (cloaksWindows()) {
        win32::setCloaked(reinterpret_cast<HWND>(window.winId()), concealed);
        return;
    }
#endif
    window.setWindowOpacity(concealed ? 0.0 : 1.0);
}

} // namespace

bool isConcealed(const QWidget& window) {
#ifdef Q_OS_WIN
    if (cloaksWindows())
        return win32::isCloaked(reinterpret_cast<HWND>(window.winId()));
#endif
    return window.windowOpacity() == 0.0;
}

void showAfterFirstFrame(QWidget& window, std::function<void()> onFirstFrame) {
    afterFirstPaint(window, [&window, onFirstFrame = std::move(onFirstFrame)] {
        setConcealed(window, false);
        qCDebug(lcHost) << "first frame painted";
        if (onFirstFrame)
            onFirstFrame();
    });
    setConcealed(window, true);
    window.show();
}

} // namespace quilvo
