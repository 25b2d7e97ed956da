#include "screens/create_video/preview_picture.h"

#include <QBuffer>
#include <QImageReader>

namespace quilvo {

PreviewPicture decodePreviewPicture(const QByteArray& bytes, QSize box) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // a phone photo stands as it was taken
    const QSize full = reader.size();
    const bool large = full.isValid() && qint64(full.width()) * full.height() > previewPixelBudget;
    if (large)
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        if (large)
            return {{},
                    QStringLiteral("Ảnh quá lớn nên không xem trước được (%1 × %2 điểm ảnh)")
                        .arg(full.width())
                        .arg(full.height())};
        return {{}, QStringLiteral("Địa chỉ này không phải ảnh")};
    }
    // At least a pixel each way: a picture a thousand times wider than tall still shows as a line.
    const QSize fit = image.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return {image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), {}};
}

} // namespace quilvo
