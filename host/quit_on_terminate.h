#pragma once

namespace quilvo {

// On POSIX systems a termination request (SIGTERM, SIGINT) closes the window and leaves the
// event loop normally, so the program ends cleanly with exit code 0.
void quitOnTerminateRequest();

} // namespace quilvo
