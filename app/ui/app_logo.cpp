#include "ui/app_logo.h"

#include "ui/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quilvo {

AppLogo::AppLogo(int size, QWidget* parent, const QString& imagePath)
    : QWidget(parent)
    , m_size(size)
    , m_image(imagePath, "PNG") { // named, so no image plug-in is loaded to guess it
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Quilvo"));
}

void AppLogo::setScale(qreal scale) {
    m_scale = scale;
    update();
}

void AppLogo::reserveScale(qreal maxScale) {
    const int side = int(std::ceil(m_size * maxScale));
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
    if (!m_image.isNull()) {
        painter.drawImage(square, m_image);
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
