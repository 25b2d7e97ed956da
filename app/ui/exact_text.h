#pragma once

#include <QFont>
#include <QLabel>

namespace quilvo {

// Qt loads a font engine at whole pixels only, so a font asked for at 12.5 px is drawn at 13.
// Text meant for a half pixel is drawn with a whole-pixel font `1 / scale` times larger through a
// painter scaled by `scale`: the glyphs are then rasterised at the size asked for.
struct ExactFont {
    QFont font;        // at whole pixels
    qreal scale = 1.0; // 1 when the size asked for is whole already
};
ExactFont exactFont(const QFont& font);

// A plain-text label that draws its text at its font's exact size. Selectable or rich text is
// left to QLabel.
class ExactLabel : public QLabel {
    Q_OBJECT
public:
    explicit ExactLabel(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quilvo
