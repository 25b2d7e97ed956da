/*
 * Serves HTTP on the loopback address from handlers registered by method and path, and can
 * misbehave on purpose: late, cut, endless or slow answers. accept() gives each connection a
 * buffer and a number, readFrom() cuts whole requests out of that buffer, records them and asks
 * handlerFor() for the handler, and respond() writes the result in one of several modes. Routes,
 * records, buffers and counters share one lock, which is released before a handler runs or an
 * answer is written. Per-connection timers are children of their socket and end with it.
 */
#include "scripted_http_server.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <zlib.h>

namespace quilvo::http {

// Tells a header sent with an empty value from one not sent at all, which header() cannot, as it
// returns empty bytes for both.
bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Names match in any letter case, and the first match wins when a header is repeated.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

ScriptedResponse ScriptedResponse::json(int status, const QByteArray& body) {
    return text(status, body, "application/json");
}

ScriptedResponse ScriptedResponse::text(int status, const QByteArray& body, const QByteArray& contentType) {
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    response.headers.append({"Content-Type", contentType});
    return response;
}

ScriptedResponse ScriptedResponse::file(const QByteArray& body) {
    return text(200, body, "application/octet-stream");
}

ScriptedResponse ScriptedResponse::redirect(const QByteArray& location, int status) {
    ScriptedResponse response;
    response.status = status;
    response.headers.append({"Location", location});
    return response;
}

// Answers a download that may be resumed. With a 10-byte file, "bytes=4-" gives status 206, six
// bytes and "bytes 4-9/10". Several ranges at once, or a range that cannot be read, get the whole
// file with status 200.
ScriptedResponse ScriptedResponse::byteRange(const QByteArray& file, const QByteArray& etag,
                                             const RecordedRequest& request) {
    ScriptedResponse response = ScriptedResponse::file(file);
    response.headers.append({"ETag", etag});
    response.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    const QByteArray rangeHeader = request.header("Range");
    const QByteArray ifRange = request.header("If-Range");
    // An If-Range that names another ETag means the client holds part of a different file, so it
    // gets the whole one rather than a piece that would not fit.
    if (!rangeHeader.startsWith("bytes=") || rangeHeader.contains(',') ||
        (!ifRange.isEmpty() && ifRange != etag))
        return response;
    const QByteArray range = rangeHeader.mid(6);
    const qsizetype dash = range.indexOf('-');
    bool firstOk = false;
    bool lastOk = true;
    const qint64 first = range.left(dash).toLongLong(&firstOk);
    // Nothing after the dash means up to the last byte.
    qint64 last = dash + 1 < range.size() ? range.mid(dash + 1).toLongLong(&lastOk) : file.size() - 1;
    // A dash at position 0, as in "bytes=-5", has no first byte and so also gets the whole file.
    if (dash <= 0 || !firstOk || !lastOk || last < first)
        return response;
    if (first >= file.size()) {
        ScriptedResponse unsatisfiable = text(416, "");
        unsatisfiable.headers.append({"Content-Range", "bytes */" + QByteArray::number(file.size())});
        return unsatisfiable;
    }
    // An end past the file is cut back: "bytes=4-99" of 10 bytes becomes 4-9.
    last = std::min<qint64>(last, file.size() - 1);
    response.status = 206;
    // Both ends of a range are inclusive, hence the + 1.
    response.body = file.mid(first, last - first + 1);
    response.headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                                  QByteArray::number(last) + '/' +
                                                  QByteArray::number(file.size())});
    return response;
}

// Packs everything in one call and throws if zlib cannot start or does not finish.
QByteArray gzipped(const QByteArray& bytes) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot start");
    // deflateBound() gives the largest size the result can have, so a single deflate() with
    // Z_FINISH has room to complete.
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    // avail_out is now the unused room at the end, which is cut off.
    out.resize(out.size() - qsizetype(z.avail_out));
    // Called before the result is checked, so that zlib's memory is released on failure too.
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error("gzip: cannot pack");
    return out;
}

// Throws when the port cannot be had; port 0 lets the system pick a free one.
ScriptedServer::ScriptedServer(quint16 port) {
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("fake service: cannot listen on 127.0.0.1");
}

ScriptedServer::~ScriptedServer() {
    m_server.close();
    // keys() is a copy, which the loop needs: abort() emits disconnected, whose handler takes the
    // lock and removes the socket from the map. For the same reason the lock is not held here.
    for (QTcpSocket* socket : m_buffers.keys())
        socket->abort();
}

QString ScriptedServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void ScriptedServer::on(const QByteArray& method, const QByteArray& path, const ScriptedResponse& response) {
    on(method, path, [response](const RecordedRequest&) { return response; });
}

void ScriptedServer::on(const QByteArray& method, const QByteArray& path, const Handler& handler) {
    QMutexLocker locked(&m_lock);
    m_routes.insert(method + ' ' + path, handler);
}

// The fallback handler for requests that match no route; without one they get a 404.
void ScriptedServer::otherwise(Handler handler) {
    QMutexLocker locked(&m_lock);
    m_otherwise = std::move(handler);
}

// Affects only requests still to come; those already recorded stay.
void ScriptedServer::setRecording(bool on) {
    QMutexLocker locked(&m_lock);
    m_recording = on;
}

QList<RecordedRequest> ScriptedServer::requests() const {
    QMutexLocker locked(&m_lock);
    return m_requests;
}

// Counts every connection accepted so far, closed ones included; clearRequests() does not reset
// it.
int ScriptedServer::connectionCount() const {
    QMutexLocker locked(&m_lock);
    return m_connections;
}

int ScriptedServer::openConnections() const {
    QMutexLocker locked(&m_lock);
    return int(m_buffers.size());
}

int ScriptedServer::peakOpenConnections() const {
    QMutexLocker locked(&m_lock);
    return m_peakOpen;
}

void ScriptedServer::clearRequests() {
    QMutexLocker locked(&m_lock);
    m_requests.clear();
    // The peak restarts from the connections open now, not from 0, since those still count towards
    // the next one.
    m_peakOpen = int(m_buffers.size());
}

// Returns a copy, so the handler runs after the lock is released and may itself call methods that
// take it.
ScriptedServer::Handler ScriptedServer::handlerFor(const RecordedRequest& request) const {
    QMutexLocker locked(&m_lock);
    const auto route = m_routes.constFind(request.method + ' ' + request.path());
    if (route != m_routes.cend())
        return *route;
    if (m_otherwise)
        return m_otherwise;
    return [](const RecordedRequest&) { return ScriptedResponse::text(404, "not found"); };
}

// Looks through the recorded requests, so those that came while recording was off are not counted.
int ScriptedServer::count(const QByteArray& method, const QByteArray& path) const {
    QMutexLocker locked(&m_lock);
    int n = 0;
    for (const auto& request : m_requests)
        if (request.method == method && request.path() == path)
            ++n;
    return n;
}

void ScriptedServer::accept() {
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QMutexLocker locked(&m_lock);
        m_buffers.insert(socket, {});
        m_peakOpen = std::max(m_peakOpen, int(m_buffers.size()));
        // Numbers start at 1 and are not reused, so requests with the same number came over the
        // same connection.
        m_connectionIds.insert(socket, ++m_connections);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
#ifdef Q_OS_WIN
        // A connection that failed is over, whatever its state says: under Wine, a write to a
        // connection the client cut fails with a network error and leaves the socket "connected";
        // and while the bytes waiting to be sent fill the system's buffer, nothing tells of the cut
        // at all unless a write is tried, which is done here now and then.
        connect(socket, &QTcpSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError error) {
            // Queued, so that the socket is not torn down while it is still reporting the error.
            if (error == QAbstractSocket::NetworkError && socket->state() == QAbstractSocket::ConnectedState)
                QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
        });
        auto* writeAgain = new QTimer(socket);
        connect(writeAgain, &QTimer::timeout, socket, [socket] {
            if (socket->bytesToWrite() > 0)
                socket->flush();
        });
        writeAgain->start(200);
#endif
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            QMutexLocker locked(&m_lock);
            m_buffers.remove(socket);
            m_connectionIds.remove(socket);
            // Deleted later because this runs inside the socket's own signal.
            socket->deleteLater();
        });
    }
}

// Handles as many whole requests as have arrived and keeps the rest for the next call. A request
// may come in several pieces, and one read may hold several requests.
void ScriptedServer::readFrom(QTcpSocket* socket) {
    QByteArray buffer;
    {
        QMutexLocker locked(&m_lock);
        buffer = m_buffers.value(socket) + socket->readAll();
    }
    // What is left of the buffer is kept when this returns, unless the connection went meanwhile.
    const auto keep = qScopeGuard([this, socket, &buffer] {
        QMutexLocker locked(&m_lock);
        if (const auto it = m_buffers.find(socket); it != m_buffers.end())
            *it = buffer;
    });
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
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
        // With the blank line found at 40 and a length of 10, the request is whole at 40 + 4 + 10
        // = 54 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return; // the body has not all arrived yet
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        {
            QMutexLocker locked(&m_lock);
            request.connection = m_connectionIds.value(socket);
            if (m_recording)
                m_requests.append(request);
        }
        const ScriptedResponse response = handlerFor(request)(request);
        // The request stays recorded and the connection open, but nothing is written.
        if (response.neverAnswer)
            continue;
        if (response.delayMs > 0) {
            // The socket may be deleted during the wait; the guarded pointer then turns null and
            // the answer is dropped.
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

// A total over all connections of the bytes handed to sockets, which may not all have reached a
// client.
qint64 ScriptedServer::endlessBytesSent() const {
    const QMutexLocker lock(&m_lock);
    return m_endlessBytes;
}

// The modes are tried in order and the first one set wins: raw bytes, for instance, override
// everything else, even the status line.
void ScriptedServer::respond(QTcpSocket* socket, const ScriptedResponse& response) {
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        socket->flush();
        if (!response.holdOpen)
            socket->disconnectFromHost();
        return;
    }
    // Sends one more header line at each tick and never the blank line that ends them, so the
    // client keeps waiting for the body.
    if (response.trickleHeadersMs > 0) {
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n");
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
    if (response.endless) {
        socket->write(out + "Connection: close\r\n\r\n");
        const QByteArray piece = response.body.isEmpty() ? QByteArray(64 * 1024, 'x') : response.body;
        // Only what the client takes: a little is kept queued, more is written as it drains.
        auto feed = [this, socket, piece] {
            // Stops once 256 KiB are queued. Each bytesWritten signal calls this again, so a
            // client that stops reading also stops the writing and memory use stays bounded.
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 256 * 1024) {
                socket->write(piece);
                const QMutexLocker lock(&m_lock);
                m_endlessBytes += piece.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
        return;
    }
    // Without a length, only the end of the connection tells the client that the body is complete.
    if (response.noContentLength) {
        socket->write(out + "Connection: close\r\n\r\n" + response.body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (response.closeMidBody) {
        // The length already announced is that of the whole body, so the client can tell that it
        // was cut: 1000 promised, 500 sent.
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
    if (response.bytesPerSecond > 0) {
        // A slice every 10 ms, as a slow line delivers it; one that speeds up as a new connection
        // does starts with smaller slices.
        socket->write(out);
        // A hundred ticks a second: 160000 bytes per second make slices of 1600. The minimum of 1
        // keeps rates below 100 moving.
        const qint64 fullSlice = std::max<qint64>(1, response.bytesPerSecond / 100);
        const int speedUpMs = response.speedUpMs;
        QElapsedTimer clock;
        clock.start();
        auto* pace = new QTimer(socket);
        connect(
            pace, &QTimer::timeout, socket,
            [socket, pace, body = response.body, fullSlice, speedUpMs, clock, at = qsizetype(0)]() mutable {
                // While speeding up, the slice doubles four times, from a sixteenth to the full
                // size: 1600 starts at 100, is 400 halfway and 1600 at the end.
                qint64 slice = fullSlice;
                if (speedUpMs > 0 && clock.elapsed() < speedUpMs)
                    slice = std::max<qint64>(1, qint64(double(fullSlice) / 16 *
                                                       std::exp2(4.0 * double(clock.elapsed()) / speedUpMs)));
                socket->write(body.mid(at, slice));
                at += slice;
                // Removing the timer ends the sending but leaves the connection open for further
                // requests.
                if (at >= body.size())
                    pace->deleteLater();
            });
        pace->start(10);
        return;
    }
    socket->write(out + response.body);
}

} // namespace quilvo::http
