#pragma once

#include <QString>

namespace quilvo::bench {

// Serves one file to every request on 127.0.0.1 with its length, straight from the page cache
// with sendfile(2), one connection at a time: fast enough that the client being measured, not
// the server, sets the pace. Prints its port on standard output, then serves until killed.
int serveFile(const QString& path);

} // namespace quilvo::bench
