/*
 * Maps the optional setting to an optional flag, keeping "unreadable" apart from "light".
 */
#include "win32/title_bar_theme.h"

namespace quilvo {

std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

} // namespace quilvo
