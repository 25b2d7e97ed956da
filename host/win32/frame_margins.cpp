#include "win32/window_frame.h"
#include "win32/windows_host.h"

#include <windows.h>

namespace quilvo::win32 {

QMargins windowFrameMargins(HWND window) {
    // The frame of the window's own style at the monitor's DPI, as CreateWindow would add it.
    const auto style = DWORD(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = DWORD(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    const UINT dpi = ::GetDpiForWindow(window);
    RECT rect{0, 0, 0, 0};
    if (!::AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi))
        return {};
    return logicalFrame(QMargins(-rect.left, -rect.top, rect.right, rect.bottom), dpi);
}

} // namespace quilvo::win32
