#pragma once

namespace quilvo {

// A termination request (SIGTERM or SIGINT on POSIX systems, a WM_CLOSE posted to the process's
// main thread on Windows) closes the window and leaves the event loop normally, so the program
// ends cleanly with exit code 0.
void quitOnTerminateRequest();

} // namespace quilvo
