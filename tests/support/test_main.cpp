/*
 * Ends the test process at once on Windows; elsewhere returns the status.
 */
#include "test_main.h"

#ifdef Q_OS_WIN
#include "win32/windows_host.h"
#endif

namespace quilvo::test {

int endProcess(int status) {
#ifdef Q_OS_WIN
    win32::endProcess(status);
#endif
    return status;
}

} // namespace quilvo::test
