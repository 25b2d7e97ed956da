#pragma once

#include <QFuture>

namespace quilvo {

// Starts the TLS backend and loads the system's trusted root certificates on a worker thread; the
// future ends once they are ready. Qt otherwise does both at the first encrypted connection, on
// the thread that makes it, the window's: Windows' backend reads and parses every root certificate
// of the system's store there (about 150 took 2.6 s under Wine). Where the backend reads them only
// when a connection needs them (OpenSSL's, on Linux), this is quick.
QFuture<void> prepareTls();

} // namespace quilvo
