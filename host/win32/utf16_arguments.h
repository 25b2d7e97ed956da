#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilvo {

// The longest argument read, in UTF-16 units (the longest Windows command line).
inline constexpr std::size_t maxArgumentUnits = 32767;

// UTF-16 to UTF-8, reading at most maxArgumentUnits units. Text that is not valid UTF-16 (a lone
// surrogate) gives an empty text.
std::string utf8FromUtf16(std::u16string_view text);

// The arguments after the program's own name, each as UTF-8.
std::vector<std::string> entryPointArguments(const std::vector<std::u16string>& commandLine);

} // namespace quilvo
