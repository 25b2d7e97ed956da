#include "ui/icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace quilvo {

QPixmap iconPixmap(const QString& name, const QColor& color, int size, bool filled) {
    const QString path =
        QStringLiteral(":/icons/%1%2.svg").arg(name, filled ? QStringLiteral("-fill") : QString());
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // The shapes are black: keep their coverage and paint them in the wanted colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), color);
    return pixmap;
}

QIcon themedIcon(const QString& name, const QColor& color, int size, bool filled) {
    return QIcon(iconPixmap(name, color, size, filled));
}

} // namespace quilvo
