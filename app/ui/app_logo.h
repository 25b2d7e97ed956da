#pragma once

#include <QImage>
#include <QWidget>

namespace quilvo {

// The logo image in a square with rounded corners (radius 0.22 × size); when the image cannot be
// loaded, a gradient tile with "QV" takes its place.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    explicit AppLogo(int size, QWidget* parent = nullptr,
                     const QString& imagePath = QStringLiteral(":/quilvo-logo.png")); // a PNG file

    bool showsImage() const { return !m_image.isNull(); }
    // Drawn at this multiple of its size, about its centre; the widget keeps room for `maxScale`.
    void setScale(qreal scale);
    void reserveScale(qreal maxScale);
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_size;
    QImage m_image;
    qreal m_scale = 1.0;
};

} // namespace quilvo
