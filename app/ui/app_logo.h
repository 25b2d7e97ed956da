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

    bool showsImage() const { return !rendition().isNull(); }
    // The side, in device pixels, of the image kept for drawing (0 without an image).
    int imageSide() const { return rendition().width(); }
    // Drawn at this multiple of its size, about its centre; the widget keeps room for `maxScale`.
    void setScale(qreal scale);
    void reserveScale(qreal maxScale);
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The image at the largest size it is drawn at on this screen: the file's own 256 px would
    // cost a quarter of a megabyte for every logo shown, and a smooth scaling at every paint.
    const QImage& rendition() const;

    int m_size;
    QString m_imagePath;
    qreal m_maxScale = 1.0;
    mutable QImage m_image;          // null when the file cannot be read
    mutable int m_renditionSide = 0; // the side m_image was made for; 0: not made yet
    qreal m_scale = 1.0;
};

} // namespace quilvo
