#include "test_main.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace quilvo::test {

int endProcess(int status) {
#ifdef Q_OS_WIN
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), UINT(status));
#endif
    return status;
}

} // namespace quilvo::test
