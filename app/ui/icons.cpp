#include "ui/icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace quilvo {

QPixmap iconPixmap(const QString& name, const QColor& color, int size, bool filled) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Lists paint the same few icons in every row, many times a second: each is drawn once.
    const QString key = QStringLiteral("quilvo-icon/%1/%2/%3/%4/%5")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(filled)
                            .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QString path =
        QStringLiteral(":/icons/%1%2.svg").arg(name, filled ? QStringLiteral("-fill") : QString());
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // The shapes are black: keep their coverage and paint them in the wanted colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), color);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon themedIcon(const QString& name, const QColor& color, int size, bool filled) {
    return QIcon(iconPixmap(name, color, size, filled));
}

} // namespace quilvo
