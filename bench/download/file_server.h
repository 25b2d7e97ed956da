#pragma once

#include <QString>

namespace quilvo::bench {

// Serves one file to every request on 127.0.0.1 with its length and a strong ETag, straight from
// the page cache with sendfile(2), one connection at a time: fast enough that the client being
// measured, not the server, sets the pace. A "Range: bytes=N-" whose If-Range matches gets a 206
// with the rest. With `dropAtHalf`, the first answer stops halfway and the connection is closed.
// Prints its port on standard output, then "sent <bytes>" after every answer, until killed.
int serveFile(const QString& path, bool dropAtHalf);

} // namespace quilvo::bench
