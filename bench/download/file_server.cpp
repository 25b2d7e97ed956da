/*
 * Accepts connections on the loopback interface and gives each a detached thread running serve().
 * That loop cuts one request head at a time from its buffer and passes it to answer(), which
 * settles the byte range, writes the response head and sends the bytes from the file. All threads
 * share one Server, whose `line` limits their combined rate and whose `output` mutex keeps their
 * printed lines apart. The accept loop never ends, so serveFile returns only when setting up the
 * socket fails.
 */
#include "file_server.h"

#include <QList>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quilvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The same on every answer, so a client that sends it back in If-Range gets the rest of the file
// instead of the whole.
constexpr const char* etag = "\"bench-file\"";
// What is sent at a time when a limit applies: fine enough that the pace is even.
constexpr qint64 paceSlice = 64 * 1024;

// A rate limit: whoever takes bytes waits until the rate allows them.
class Pace {
public:
    explicit Pace(double megabytesPerSecond)
        : m_bytesPerSecond(megabytesPerSecond * 1e6) {}

    bool limited() const { return m_bytesPerSecond > 0; }

    void take(qint64 bytes) {
        if (!limited())
            return;
        Clock::time_point until;
        {
            // The lock covers only the booking of a time slot; the sleep comes after it, so other
            // threads can book theirs behind this one meanwhile.
            std::lock_guard lock(m_mutex);
            const Clock::time_point now = Clock::now();
            // No credit saved up beyond a few milliseconds: a burst is not a faster line.
            m_next = std::max(m_next, now - std::chrono::milliseconds(5));
            // At 20 MB/s after a pause, the first 64 KiB slice is booked from 5 ms ago and ends
            // 1.7 ms in the past, so it goes at once; a second one at the same moment waits about
            // 1.6 ms.
            m_next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(bytes) / m_bytesPerSecond));
            until = m_next;
        }
        std::this_thread::sleep_until(until);
    }

private:
    const double m_bytesPerSecond;
    std::mutex m_mutex;
    Clock::time_point m_next{};
};

bool writeAll(int client, const QByteArray& bytes) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        // A socket may take only part of the bytes; the loop goes on from where it stopped.
        const ssize_t n = ::write(client, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// The value of header `name` in a request head, empty when absent.
QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Only the line's side is lowered, so `name` has to be given in lower case. The first
        // match wins, and trimming its value also drops the carriage return.
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

struct Server {
    QByteArray path;
    ServeOptions options;
    Pace line;
    std::mutex output;

    void report(qint64 sent) {
        std::lock_guard lock(output);
        std::printf("sent %lld\n", static_cast<long long>(sent));
        // Standard output is block-buffered when it is a pipe, and a reader would otherwise wait
        // for the line.
        std::fflush(stdout);
    }

    // One request's answer; false when the connection is done with.
    bool answer(int client, int file, qint64 size, const QByteArray& head) {
        qint64 first = 0;
        // Both ends are inclusive. An empty file gives -1, hence a length of 0 and no turn of the
        // send loop.
        qint64 last = size - 1;
        QByteArray status = "200 OK";
        QByteArray extra;
        const QByteArray rangeHeader = headerValue(head, "range");
        const QByteArray ifRange = headerValue(head, "if-range");
        // An If-Range that names another tag leaves the defaults, a 200 with the whole file.
        if (options.ranges && rangeHeader.startsWith("bytes=") && (ifRange.isEmpty() || ifRange == etag)) {
            const QByteArray range = rangeHeader.mid(6);
            const qsizetype dash = range.indexOf('-');
            bool ok = dash > 0;
            const qint64 from = range.left(dash).toLongLong(&ok);
            // For a file of 1000 bytes, "900-" ends at 999, and "900-2000" is cut to 999 below:
            // 100 bytes either way. A start of 1000 or more fails the test and gets the whole
            // file.
            const qint64 to = dash + 1 < range.size() ? range.mid(dash + 1).toLongLong() : size - 1;
            if (ok && from < size && to >= from) {
                first = from;
                last = std::min(to, size - 1);
                status = "206 Partial Content";
                extra = "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                        '/' + QByteArray::number(size) + "\r\n";
            }
        }
        if (options.ranges)
            extra += "Accept-Ranges: bytes\r\n";
        if (!options.sha256.isEmpty()) // as a hub declares it, on every answer for the file
            extra += "X-Linked-ETag: \"" + options.sha256 + "\"\r\n";
        if (options.rttMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.rttMs));
        if (!writeAll(client, "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nETag: " +
                                  etag + "\r\n" + extra +
                                  "Content-Length: " + QByteArray::number(last - first + 1) + "\r\n\r\n"))
            return false;
        // Made anew for each answer, which is enough because a connection sends one answer at a
        // time.
        Pace connection(options.perConnectionMBps);
        const bool paced = connection.limited() || line.limited();
        off_t offset = first;
        const off_t end = last + 1;
        while (offset < end) {
            // Without a limit the whole remainder is asked for at once; sendfile may send less,
            // and the loop then asks for the rest.
            const qint64 slice = paced ? std::min<qint64>(paceSlice, end - offset) : end - offset;
            // Waiting on both limits in turn lets the tighter one set the speed.
            connection.take(slice);
            line.take(slice);
            // sendfile moves `offset` itself, so it also tells how far an interrupted answer came.
            const ssize_t n = ::sendfile(client, file, &offset, size_t(slice));
            if (n <= 0)
                break;
        }
        // Counts file bytes handed to the socket, without the head, also when the client left
        // early.
        report(offset - first);
        // After a short answer the promised length is not met, so the connection cannot carry
        // another.
        return offset == end;
    }

    void serve(int client) {
        const int file = ::open(path.constData(), O_RDONLY);
        struct stat info {};
        if (file >= 0 && ::fstat(file, &info) == 0) {
            QByteArray buffer;
            char bytes[8192];
            for (;;) {
                // Searched before reading, since the last read may already have brought the next
                // request.
                qsizetype endOfHead = buffer.indexOf("\r\n\r\n");
                while (endOfHead < 0) {
                    const ssize_t n = ::read(client, bytes, sizeof bytes);
                    if (n <= 0)
                        break;
                    buffer.append(bytes, n);
                    endOfHead = buffer.indexOf("\r\n\r\n");
                }
                if (endOfHead < 0)
                    break;
                const QByteArray head = buffer.left(endOfHead + 4);
                buffer.remove(0, endOfHead + 4);
                // The answer goes out first; a request for closing takes effect only after it.
                if (!answer(client, file, info.st_size, head) ||
                    headerValue(head, "connection").toLower() == "close")
                    break;
            }
        }
        if (file >= 0)
            ::close(file);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
};

} // namespace

int serveFile(const QString& path, const ServeOptions& options) {
    std::signal(SIGPIPE, SIG_IGN); // a client that goes away ends its connection, not the server
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    // Printed once the socket listens, so whoever reads the port can connect at once.
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    auto* server = new Server{path.toLocal8Bit(), options, Pace(options.lineMBps), {}}; // lives until killed
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        // A failed accept is passed over. The descriptor is captured by value because the thread
        // outlives this turn of the loop.
        if (client >= 0)
            std::thread([server, client] { server->serve(client); }).detach();
    }
}

} // namespace quilvo::bench
