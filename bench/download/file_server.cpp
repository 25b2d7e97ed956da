#include "file_server.h"

#include <QByteArray>
#include <QList>
#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilvo::bench {

namespace {

constexpr const char* etag = "\"bench-file\"";

// Reads until the end of the request head (or the peer gives up).
bool readRequestHead(int client, QByteArray& head) {
    char buffer[4096];
    while (!head.contains("\r\n\r\n")) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        head.append(buffer, n);
    }
    return true;
}

bool writeAll(int client, const QByteArray& bytes) {
    for (qsizetype sent = 0; sent < bytes.size();) {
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
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Bytes of the body sent.
qint64 answer(int client, const QByteArray& path, bool dropAtHalf) {
    QByteArray head;
    if (!readRequestHead(client, head))
        return 0;
    const int file = ::open(path.constData(), O_RDONLY);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0) {
        writeAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        if (file >= 0)
            ::close(file);
        return 0;
    }
    const qint64 size = info.st_size;
    off_t offset = 0;
    const QByteArray range = headerValue(head, "range");
    QByteArray status = "200 OK";
    QByteArray extra;
    if (range.startsWith("bytes=") && range.endsWith('-') && headerValue(head, "if-range") == etag) {
        offset = range.mid(6, range.size() - 7).toLongLong();
        status = "206 Partial Content";
        extra = "Content-Range: bytes " + QByteArray::number(qint64(offset)) + '-' +
                QByteArray::number(size - 1) + '/' + QByteArray::number(size) + "\r\n";
    }
    const qint64 end = dropAtHalf ? size / 2 : size;
    qint64 sent = 0;
    if (writeAll(client, "HTTP/1.1 " + status +
                             "\r\nContent-Type: application/octet-stream\r\nETag: " + etag + "\r\n" + extra +
                             "Content-Length: " + QByteArray::number(size - qint64(offset)) +
                             "\r\nConnection: close\r\n\r\n")) {
        const off_t from = offset;
        while (offset < end) {
            if (::sendfile(client, file, &offset, size_t(end - offset)) <= 0)
                break;
        }
        sent = offset - from;
    }
    ::close(file);
    return sent;
}

} // namespace

int serveFile(const QString& path, bool dropAtHalf) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    const QByteArray file = path.toLocal8Bit();
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const qint64 sent = answer(client, file, dropAtHalf);
        dropAtHalf = false; // only the first answer is cut
        ::shutdown(client, SHUT_WR);
        ::close(client);
        std::printf("sent %lld\n", static_cast<long long>(sent));
        std::fflush(stdout);
    }
}

} // namespace quilvo::bench
