#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace quilvo {

// A picture from an address the user typed, decoded to fit `box`. Runs on a worker thread.
struct PreviewPicture {
    QImage image; // null when there is no picture to show
    QString line; // why there is none; empty with a picture
};

// Pictures with more pixels than this are read scaled where their format allows it (JPEG), so a
// photo of any size never sits decoded whole in memory; others are too large to preview.
constexpr qint64 previewPixelBudget = 24'000'000;

PreviewPicture decodePreviewPicture(const QByteArray& bytes, QSize box);

} // namespace quilvo
