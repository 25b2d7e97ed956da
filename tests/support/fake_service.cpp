#include "fake_service.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace quilvo::test {

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives the first match when a header is repeated. A missing header and an empty one both come
// back empty; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

FakeResponse FakeResponse::json(int status, const QByteArray& body) {
    return text(status, body, "application/json");
}

FakeResponse FakeResponse::text(int status, const QByteArray& body, const QByteArray& contentType) {
    FakeResponse response;
    response.status = status;
    response.body = body;
    response.headers.append({"Content-Type", contentType});
    return response;
}

FakeResponse FakeResponse::file(const QByteArray& body) {
    return text(200, body, "application/octet-stream");
}

FakeResponse FakeResponse::redirect(const QByteArray& location, int status) {
    FakeResponse response;
    response.status = status;
    response.headers.append({"Location", location});
    return response;
}

FakeService::FakeService(quint16 port) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeService::accept);
    // Port 0 lets the system choose a free one, which baseUrl() then reports. A failure throws, so
    // no test goes on with a service that cannot be reached.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("fake service: cannot listen on 127.0.0.1");
}

FakeService::~FakeService() {
    m_server.close();
    // keys() returns a copy, which the loop needs: abort() emits disconnected, and the handler for
    // that removes the socket from m_buffers.
    for (QTcpSocket* socket : m_buffers.keys())
        socket->abort();
}

QString FakeService::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeService::on(const QByteArray& method, const QByteArray& path, FakeResponse response) {
    on(method, path, [response](const RecordedRequest&) { return response; });
}

void FakeService::on(const QByteArray& method, const QByteArray& path, Handler handler) {
    // The key is the method, a space and the path, as in "GET /api/ping". Registering the same key
    // again replaces the earlier handler.
    m_routes.insert(method + ' ' + path, std::move(handler));
}

int FakeService::count(const QByteArray& method, const QByteArray& path) const {
    int n = 0;
    // Requests that arrived while recording was off are not in this list and so are not counted.
    for (const auto& request : m_requests)
        if (request.method == method && request.path() == path)
            ++n;
    return n;
}

void FakeService::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        // The number is copied into each request, so a test can tell whether two requests shared a
        // connection.
        m_connectionIds.insert(socket, ++m_connections);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_connectionIds.remove(socket);
            // The socket is still emitting its signal at this point, so it is deleted later, from
            // the event loop.
            socket->deleteLater();
        });
    }
}

void FakeService::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several at once. The loop takes out each complete
    // one and leaves the remainder in the buffer for the next read.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        // value() gives an empty string where a part is missing, so a malformed request line leads
        // to no match rather than an index out of range.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // With the headers ending at byte 100 and a length of 20, 100 + 4 + 20 = 124 bytes are
        // needed. Until then nothing is removed, and the headers are parsed afresh at the next
        // read.
        if (buffer.size() < headerEnd + 4 + length)
            return; // the body has not all arrived yet
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        request.connection = m_connectionIds.value(socket);
        // Recorded before the handler runs, so a handler that calls count() finds its own request
        // included.
        if (m_recording)
            m_requests.append(request);

        // An exact route wins, then the catch-all handler if one is set, then a 404.
        const auto route = m_routes.constFind(request.method + ' ' + request.path());
        const FakeResponse response = route != m_routes.cend() ? (*route)(request)
                                      : m_otherwise            ? m_otherwise(request)
                                                               : FakeResponse::text(404, "not found");
        if (response.neverAnswer)
            continue;
        if (response.delayMs > 0) {
            // The client may hang up during the delay and the socket be deleted; the guarded
            // pointer then turns null and the answer is dropped.
            QPointer<QTcpSocket> later = socket;
            QTimer::singleShot(response.delayMs, this, [this, later, response] {
                if (later && later->state() == QAbstractSocket::ConnectedState)
                    respond(later, response);
            });
        } else {
            respond(socket, response);
        }
    }
}

void FakeService::respond(QTcpSocket* socket, const FakeResponse& response) {
    // Raw bytes go out untouched, and the status, headers and body of the response are ignored.
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (response.trickleHeadersMs > 0) {
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n");
        // The blank line that ends the headers is never sent, so the client keeps receiving bytes
        // but never a whole answer. The timer is the socket's child and stops when the socket is
        // deleted.
        auto* drip = new QTimer(socket);
        int line = 0;
        connect(drip, &QTimer::timeout, socket, [socket, line]() mutable {
            socket->write("X-Line-" + QByteArray::number(++line) + ": x\r\n");
        });
        drip->start(response.trickleHeadersMs);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // Without a length, the closing of the connection is what marks the end of the body.
    if (response.noContentLength) {
        socket->write(out + "Connection: close\r\n\r\n" + response.body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (response.closeMidBody) {
        // The full length is promised but only half is sent: for a body of 10 bytes the header
        // says 10 and 5 follow.
        socket->write(out + response.body.left(response.body.size() / 2));
        socket->flush();
        // Close a moment later: the half sent has time to reach the client before the cut, as
        // when a connection drops in the middle of a long body.
        QPointer<QTcpSocket> later = socket;
        QTimer::singleShot(100, this, [later] {
            if (later)
                later->disconnectFromHost();
        });
        return;
    }
    // The connection stays open, so the client may send its next request over it.
    socket->write(out + response.body);
}

} // namespace quilvo::test
