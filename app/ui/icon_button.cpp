#include "ui/icon_button.h"

#include "ui/icons.h"

#include <QToolButton>

namespace quilvo {

QToolButton* iconButton(const QString& icon, const QColor& color, int size, const QString& hint,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(themedIcon(icon, color, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

} // namespace quilvo
