#include "quit_on_terminate.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>

namespace quilvo {

namespace {

// A close request sent to the process rather than to a window (WM_CLOSE posted to its main
// thread, as QProcess::terminate() and task managers do; the only one a window-less run gets).
class CloseMessageFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (type != "windows_generic_MSG" || msg->hwnd != nullptr || msg->message != WM_CLOSE)
            return false;
        QApplication::closeAllWindows();
        QApplication::quit();
        return true;
    }
};

} // namespace

// On Windows, a close request to the process closes the window and leaves the event loop
// normally, as a termination request does on POSIX systems.
void quitOnTerminateRequest() {
    static CloseMessageFilter filter;
    qApp->installNativeEventFilter(&filter);
}

} // namespace quilvo
