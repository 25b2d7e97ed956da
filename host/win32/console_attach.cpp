#include "win32/windows_host.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace quilvo::win32 {

void attachConsole() {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent() && ::AllocConsole()) {
        FILE* reopened = nullptr;
        if (::freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
            ::_dup2(::_fileno(stdout), 1);
        if (::freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
            ::_dup2(::_fileno(stdout), 2);
    }
    // The C++ streams follow whatever the C streams now point at.
    std::ios::sync_with_stdio();
}

} // namespace quilvo::win32
