#pragma once

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

namespace quilvo {

// A button that is only an icon. An icon says nothing to a screen reader, so `hint` is both its
// hover hint and its accessible name: one text, never one without the other.
QToolButton* iconButton(const QString& icon, const QColor& color, int size, const QString& hint,
                        QWidget* parent);

} // namespace quilvo
