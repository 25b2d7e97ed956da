#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

namespace quilvo::test {

// The pixel size a font is drawn at on the primary screen, half pixels included.
inline qreal fontPixels(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const qreal pixels = font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
    return qRound(pixels * 100) / 100.0; // to the hundredth, as the font engine keeps it
}

} // namespace quilvo::test
