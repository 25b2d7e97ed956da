#pragma once

#include <QByteArray>
#include <QString>

namespace quilvo::bench {

// How the server stands in for a CDN across a long line.
struct ServeOptions {
    double perConnectionMBps = 0; // each connection at most this fast; 0: no limit
    double lineMBps = 0;          // all connections together at most this fast; 0: no limit
    int rttMs = 0;                // every answer this much later, as across a long line
    bool ranges = true;           // answers "Range: bytes=a-b" / "bytes=a-" with a 206
    QByteArray sha256;            // declared as X-Linked-ETag on every answer, when given
};

// Serves one file to every request on 127.0.0.1 with its length and a strong ETag, straight from
// the page cache with sendfile(2), every connection on a thread of its own and kept open for the
// next request. A Range whose If-Range (if any) matches gets a 206 with its bytes.
// Prints its port on standard output, then "sent <bytes>" after every answer, until killed.
int serveFile(const QString& path, const ServeOptions& options);

} // namespace quilvo::bench
