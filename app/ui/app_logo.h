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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_size;
    QImage m_image;
};

} // namespace quilvo
