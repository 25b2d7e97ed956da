/*
 * Converts command-line arguments from UTF-16 to UTF-8 one code point at a time: surrogate pairs
 * are joined first, then each code point is written as one to four bytes.
 */
#include "win32/utf16_arguments.h"

namespace quilvo {

namespace {

bool isHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        // U+00E9 becomes C3 A9: its top bits are 3, its low six bits 0x29.
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string utf8FromUtf16(std::u16string_view text) {
    text = text.substr(0, maxArgumentUnits);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHigh(unit)) {
            // A high half at the very end has no partner either, so it also empties the result.
            if (i + 1 >= text.size() || !isLow(text[i + 1]))
                return {};
            // D83D DC83 gives 0x10000 + 0xF400 + 0x83 = U+1F483.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isLow(unit)) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<std::string> entryPointArguments(const std::vector<std::u16string>& commandLine) {
    std::vector<std::string> arguments;
    // An invalid argument stays in the list as an empty string, so later ones keep their
    // positions.
    for (std::size_t i = 1; i < commandLine.size(); ++i)
        arguments.push_back(utf8FromUtf16(commandLine[i]));
    return arguments;
}

} // namespace quilvo
