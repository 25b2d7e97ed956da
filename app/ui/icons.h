#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quilvo {

// A Material Symbols icon from the bundled set ("refresh", "wifi_off", …), outlined or filled,
// drawn in one colour. An unknown name gives an empty pixmap.
QPixmap iconPixmap(const QString& name, const QColor& color, int size, bool filled = false);
QIcon themedIcon(const QString& name, const QColor& color, int size = 24, bool filled = false);

} // namespace quilvo
