#pragma once

#include <QColor>
#include <QLabel>

namespace quilvo {

// A short label in a box with round ends. Filled: white text on the colour. Otherwise the colour
// at 10 % behind, a 1 px border at 30 %, text in the colour.
class Pill : public QLabel {
    Q_OBJECT
public:
    Pill(const QString& text, const QColor& color, bool filled, QWidget* parent = nullptr);
};

} // namespace quilvo
