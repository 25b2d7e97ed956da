/*
 * Registers the reveal before the window is shown, then conceals and shows it; the first paint
 * lifts the concealment and calls back.
 */
#include "first_frame.h"

#include "host_logging.h"
#include "ui/first_paint.h"

#include <QWidget>
#ifdef Q_OS_WIN
#include "win32/windows_host.h"
#endif

namespace quilvo {

namespace {

void setConcealed(QWidget& window, bool concealed) {
#ifdef Q_OS_WIN
    // winId() creates the native window if there is none yet, so cloaking can precede show().
    win32::setCloaked(reinterpret_cast<HWND>(window.winId()), concealed);
#else
    window.setWindowOpacity(concealed ? 0.0 : 1.0);
#endif
}

} // namespace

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
