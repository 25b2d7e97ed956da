#include "host_window.h"

#ifdef Q_OS_WIN
#include "win32/window_frame.h"
#include "win32/windows_host.h"

#include <windows.h>
#endif

namespace quilvo {

HostWindow::HostWindow() {
    setWindowTitle(QStringLiteral("Quilvo — Tạo video AI"));
#ifdef Q_OS_WIN
    // On Windows 1180 × 760 is the outer frame, title bar included, as the native window it
    // replaces was created.
    setGeometry(win32::outerWindowRect);
    const auto window = reinterpret_cast<HWND>(winId());
    setGeometry(win32::clientRectInside(win32::outerWindowRect, win32::windowFrameMargins(window)));
    win32::applySystemTheme(window);
#else
    setGeometry(10, 10, 1180, 760);
#endif
}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
    const auto* msg = static_cast<const MSG*>(message);
    if (eventType == "windows_generic_MSG" && win32::isColourisationChange(msg->message))
        win32::applySystemTheme(msg->hwnd);
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace quilvo
