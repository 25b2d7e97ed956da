#pragma once

#include <QString>

namespace quilvo {

class UrlLauncher;

// Opens an address in the browser the lenient way: read without failing on a malformed address
// (one that cannot be read at all opens nothing), then opened only when the system says it can.
// Every failure is silent.
void openLeniently(UrlLauncher* launcher, const QString& address);

} // namespace quilvo
