#pragma once

#include <future>

namespace quilvo {

// Reads the system's font list on a worker thread, so that the first text the window lays out
// does not wait for it. The font database is shared and guarded by Qt, so whoever needs it first
// simply waits for this read to end. Call once the application object exists; keep the result
// until the application ends (its destructor waits for the thread).
std::future<void> readSystemFontsInBackground();

} // namespace quilvo
