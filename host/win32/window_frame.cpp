/*
 * Window-rectangle arithmetic on plain Qt types, without Windows calls.
 */
#include "win32/window_frame.h"

#include <cmath>

namespace quilvo::win32 {

QRect clientRectInside(const QRect& outer, const QMargins& frame) {
    return outer.marginsRemoved(frame);
}

QMargins logicalFrame(const QMargins& physical, unsigned int dpi) {
    // 96 DPI is scale 1; a DPI of 0 also takes 1, avoiding a division by zero. At 144, 12 pixels
    // become 8.
    const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    const auto logical = [scale](int pixels) { return int(std::lround(pixels / scale)); };
    return QMargins(logical(physical.left()), logical(physical.top()), logical(physical.right()),
                    logical(physical.bottom()));
}

} // namespace quilvo::win32
