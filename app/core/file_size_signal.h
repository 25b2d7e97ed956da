#pragma once

namespace quilvo {

// A process file-size limit (ulimit -f) ends a program with SIGXFSZ at the first write past it.
// Ignored, the write fails with its error instead (EFBIG), which the program tells the user like
// a full disk. Nothing to do where the signal does not exist.
void ignoreFileSizeSignal();

} // namespace quilvo
