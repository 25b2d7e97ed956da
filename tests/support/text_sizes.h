#pragma once

#include "ui/theme.h"

#include <QFont>
#include <cmath>

namespace quilvo::test {

// The pixel size a font is drawn at on the primary screen, half pixels included, to the
// hundredth, as the font engine keeps it.
inline qreal fontPixels(const QFont& font) {
    return std::round(requestedPixels(font) * 100) / 100.0;
}

} // namespace quilvo::test
