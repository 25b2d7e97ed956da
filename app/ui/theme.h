#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace quilvo {

// Colours that carry meaning throughout the program.
namespace colors {
inline const QColor accent{0x4F, 0x46, 0xE5};
inline const QColor accentEnd{0x7C, 0x3A, 0xED};
inline const QColor online{0x16, 0xA3, 0x4A};
inline const QColor success{0x16, 0xA3, 0x4A}; // a requirement met, a step done
inline const QColor offline{0xDC, 0x26, 0x26};
inline const QColor error{0xDC, 0x26, 0x26};       // error texts and icons, paused models
inline const QColor errorPale{0xFE, 0xF2, 0xF2};   // behind an error mark
inline const QColor errorBorder{0xFE, 0xCA, 0xCA}; // around it
inline const QColor violet{0x7C, 0x3A, 0xED};
inline const QColor pendingText{0xB4, 0x53, 0x09};
inline const QColor pendingBackground{0xFF, 0xFB, 0xEB};
inline const QColor pendingBorder{0xFD, 0xE6, 0x8A};
inline const QColor secondaryText{0x6B, 0x72, 0x80};
inline const QColor hint{0x9C, 0xA3, 0xAF};
inline const QColor border{0xE5, 0xE7, 0xEB};
inline const QColor pageBackground{0xFA, 0xFA, 0xFA};
inline const QColor strongText{0x11, 0x18, 0x27};
inline const QColor accentPale{0xEE, 0xF2, 0xFF}; // selected rail item, button hover
inline const QColor hoverGrey{0xF3, 0xF4, 0xF6};
inline const QColor backdropTop{0xF5, 0xF5, 0xFF}; // the top of the backdrop's gradient
inline const QColor focusRing{0xA5, 0xB4, 0xFC};   // keyboard focus mark
} // namespace colors

inline constexpr const char* fontFamily = "Be Vietnam Pro";

// Which of the bundled Be Vietnam Pro files to register: the few the first screen draws with
// (regular and extra-bold upright), or all 18.
enum class BundledFonts { firstFrame, all };

// Registers the font files in `folder` that `which` names and that are not registered yet; false
// when none of them could be registered.
bool registerBundledFonts(const QString& folder, BundledFonts which = BundledFonts::all);

// <program folder>/data/fonts, where the program's fonts are shipped.
QString bundledFontsFolder();

// The one light theme: palette, font and style sheet, set on the root widget.
void applyTheme(QWidget* root);

// The widget the theme was applied to that holds `widget` (its window when none does): pages
// laid over everything go there, so that they keep the theme's look (tool tips included).
QWidget* themeRoot(QWidget* widget);

// Text in one of the theme's colours (a palette alone does not reach a label under the theme's
// style sheet).
void setTextColor(QWidget* widget, const QColor& color);

// A font of the theme's family at a pixel size and weight; half pixels (15.5) are kept.
QFont themeFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Sets `font` to `pixelSize` pixels, half pixels included.
void setFontPixels(QFont& font, qreal pixelSize);
// The pixel size `font` asks for on the primary screen, half pixels included.
qreal requestedPixels(const QFont& font);

} // namespace quilvo
