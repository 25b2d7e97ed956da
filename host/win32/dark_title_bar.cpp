/*
 * Turns the user's registry theme choice into a window's dark title bar flag, and sets or reads
 * window cloaking, through stateless calls to the desktop window manager.
 */
#include "win32/title_bar_theme.h"
#include "win32/windows_host.h"

#include <windows.h>

#include <dwmapi.h>

namespace quilvo::win32 {

void applySystemTheme(HWND window) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A missing value or one that is not a DWORD fails here, so the zero in `value` is not
    // mistaken for dark.
    const LSTATUS status = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    const std::optional<bool> dark =
        darkTitleBar(status == ERROR_SUCCESS ? std::optional<std::uint32_t>(value) : std::nullopt);
    if (!dark)
        return;
    // The attribute is read as a four-byte BOOL, so a one-byte bool would not do.
    const BOOL flag = *dark ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &flag, sizeof(flag));
}

void setCloaked(HWND window, bool cloaked) {
    const BOOL flag = cloaked ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, DWMWA_CLOAK, &flag, sizeof(flag));
}

bool isCloaked(HWND window) {
    DWORD cloaked = 0;
    // A failed query counts as not cloaked; otherwise any non-zero reason counts.
    return SUCCEEDED(::DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) &&
           cloaked != 0;
}

bool isColourisationChange(unsigned int message) {
    return message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace quilvo::win32
