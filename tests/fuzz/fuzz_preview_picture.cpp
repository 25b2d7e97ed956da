// A picture from an address the user typed: any bytes, as the create dialog decodes them.

#include "screens/create_video/preview_picture.h"

#include <QLoggingCategory>
#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize box(320, 180);
    const PreviewPicture picture = decodePreviewPicture(bytes, box);
    if (picture.image.isNull() == picture.line.isEmpty())
        __builtin_trap(); // a picture or a line, never both or neither
    if (!picture.image.isNull() &&
        (picture.image.width() > box.width() || picture.image.height() > box.height()))
        __builtin_trap();
    return 0;
}
