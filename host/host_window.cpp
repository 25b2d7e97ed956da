#include "host_window.h"

#ifdef Q_OS_WIN
#include "win32/windows_host.h"

#include <windows.h>
#endif

namespace quilvo {

HostWindow::HostWindow() {
    setWindowTitle(QStringLiteral("Quilvo — Tạo video AI"));
    setGeometry(10, 10, 1180, 760);
#ifdef Q_OS_WIN
    win32::applySystemTheme(reinterpret_cast<HWND>(winId()));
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
