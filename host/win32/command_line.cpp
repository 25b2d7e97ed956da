/*
 * Splits the process's command line with the shell's parser, then leaves the conversion to UTF-8
 * to code that needs no Windows call.
 */
#include "win32/utf16_arguments.h"
#include "win32/windows_host.h"

#include <windows.h>

#include <shellapi.h>

namespace quilvo::win32 {

std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!split)
        return {};
    // Copies, so the shell's block can be freed before the conversion.
    std::vector<std::u16string> all;
    for (int i = 0; i < count; ++i)
        all.emplace_back(reinterpret_cast<const char16_t*>(split[i]), ::wcsnlen(split[i], maxArgumentUnits));
    ::LocalFree(split);
    return entryPointArguments(all);
}

} // namespace quilvo::win32
