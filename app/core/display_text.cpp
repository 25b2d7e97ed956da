#include "core/display_text.h"

namespace quilvo {

QString displayText(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype kept = std::max<qsizetype>(limit, 1);
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

QString displayTextFromUtf8(std::string_view utf8, qsizetype limit) {
    // A character is at most four bytes: more than that many are never needed.
    const auto enough = std::size_t(std::max<qsizetype>(limit, 1)) * 4 + 4;
    std::size_t size = utf8.size();
    if (size > enough) {
        // At least limit + 1 characters remain, so the text is still cut and marked below.
        size = enough;
        for (int back = 0; back < 3 && (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80; ++back)
            --size; // never in the middle of a character
    }
    return displayText(QString::fromUtf8(utf8.data(), qsizetype(size)), limit);
}

} // namespace quilvo
