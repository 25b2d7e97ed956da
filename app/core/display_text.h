#pragma once

#include <QString>
#include <string_view>

namespace quilvo {

// Texts from the service are shown in labels, pills and painted rows; a hostile answer could make
// one a megabyte long, and laying out such a text costs far more memory and time than its bytes.
// Real names, titles and descriptions are much shorter than this and are shown unchanged.
inline constexpr qsizetype displayTextLimit = 1000;

// `text` as it may be shown: the first `limit` characters and "…" when it is longer (a character
// written as a surrogate pair is never split).
QString displayText(const QString& text, qsizetype limit = displayTextLimit);

// The same for UTF-8 bytes; only the part that is kept is converted.
QString displayTextFromUtf8(std::string_view utf8, qsizetype limit = displayTextLimit);

} // namespace quilvo
