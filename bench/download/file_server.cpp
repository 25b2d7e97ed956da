#include "file_server.h"

#include <QByteArray>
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

// Reads until the end of the request head (or the peer gives up).
bool readRequestHead(int client) {
    QByteArray head;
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

void answer(int client, const QByteArray& path) {
    if (!readRequestHead(client))
        return;
    const int file = ::open(path.constData(), O_RDONLY);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0) {
        writeAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        if (file >= 0)
            ::close(file);
        return;
    }
    if (writeAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             QByteArray::number(qint64(info.st_size)) + "\r\nConnection: close\r\n\r\n")) {
        off_t offset = 0;
        while (offset < info.st_size) {
            if (::sendfile(client, file, &offset, size_t(info.st_size - offset)) <= 0)
                break;
        }
    }
    ::close(file);
}

} // namespace

int serveFile(const QString& path) {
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
        answer(client, file);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}

} // namespace quilvo::bench
