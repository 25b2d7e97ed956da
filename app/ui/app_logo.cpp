#include "ui/app_logo.h"

#include "ui/theme.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quilvo {

namespace {

// Qt's own PNG reader, asked for by name: with detection on, even a named format first loads every
// image plug-in to ask whether it reads PNG, which the splash's first frame would wait for.
QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

AppLogo::AppLogo(int size, QWidget* parent, const QString& imagePath)
    : QWidget(parent)
    , m_size(size)
    , m_imagePath(imagePath) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Quilvo"));
}

const QImage& AppLogo::rendition() const {
    // Made at the first paint, and again only when it must be larger: a denser screen (the window
    // moved) or a larger reserved scale.
    const int side = int(std::ceil(m_size * m_maxScale * devicePixelRatioF()));
    if (side <= m_renditionSide)
        return m_image;
    m_renditionSide = side;
    m_image = readPng(m_imagePath);
    if (m_image.isNull() || side >= m_image.width())
        return m_image;
    // Drawn down once, filtered as the painter filters it, rather than with QImage's area
    // averaging, which costs several times as much on the splash's first frame.
    QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, side, side), m_image);
    painter.end();
    m_image = drawn;
    return m_image;
}

void AppLogo::setScale(qreal scale) {
    m_scale = scale;
    update();
}

void AppLogo::reserveScale(qreal maxScale) {
    m_maxScale = std::max(1.0, maxScale);
    const int side = int(std::ceil(m_size * m_maxScale));
    setFixedSize(side, side);
}

void AppLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The logo's own square, centred and scaled: the drawing below works in 0…size.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_scale, m_scale);
    painter.translate(-m_size / 2.0, -m_size / 2.0);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    const qreal radius = 0.22 * m_size;
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    painter.setClipPath(clip);
    if (const QImage& image = rendition(); !image.isNull()) {
        painter.drawImage(square, image);
        return;
    }
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, colors::accent);
    gradient.setColorAt(1, colors::accentEnd);
    painter.fillRect(square, gradient);
    painter.setFont(themeFont(qMax(1, int(0.36 * m_size)), QFont::ExtraBold));
    painter.setPen(Qt::white);
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("QV"));
}

} // namespace quilvo
