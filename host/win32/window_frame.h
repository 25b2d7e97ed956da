#pragma once

#include <QMargins>
#include <QRect>

namespace quilvo::win32 {

// The window's rectangle in logical pixels, frame and title bar included: on a 144-DPI monitor
// this is 1770 × 1140 physical pixels at (15, 15).
inline constexpr QRect outerWindowRect{10, 10, 1180, 760};

// The inner (client) rectangle of an outer rectangle whose frame is `frame` thick on each side.
// Qt positions a window by its frame but sizes it by its inner area.
QRect clientRectInside(const QRect& outer, const QMargins& frame);

// A frame thickness in physical pixels, in the logical pixels of a monitor at `dpi`.
QMargins logicalFrame(const QMargins& physical, unsigned int dpi);

} // namespace quilvo::win32
