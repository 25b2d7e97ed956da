#include "win32/windows_host.h"

#include <windows.h>

#include <cstdio>

namespace quilvo::win32 {

void endProcess(int status) {
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), UINT(status));
    // TerminateProcess does not return for the calling process.
    ::ExitProcess(UINT(status));
}

} // namespace quilvo::win32
