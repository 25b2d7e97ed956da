#pragma once

#include <cstdint>
#include <optional>

namespace quilvo {

// The desktop window manager's attribute for a dark title bar.
inline constexpr std::uint32_t immersiveDarkModeAttribute = 20;

// The dark-title-bar flag for the user's "AppsUseLightTheme" value: dark exactly when it is 0.
// Nothing when the value could not be read, so the title bar keeps the system's default.
std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme);

} // namespace quilvo
