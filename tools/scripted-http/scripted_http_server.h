#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <utility>

class QTcpSocket;

namespace quilvo::http {

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // as sent: path and query, still percent-encoded
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connection = 0; // which TCP connection carried it (1, 2, …)

    QByteArray path() const {
        return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    }
    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

struct ScriptedResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;              // answer this late
    bool neverAnswer = false;     // keep the connection open and say nothing
    bool closeMidBody = false;    // declare the whole length, send half the body, close
    bool noContentLength = false; // declare no length: the body ends when the connection closes
    int trickleHeadersMs = 0;     // send the status line, then a header line this often, never ending
    QByteArray raw;               // when set: exactly these bytes instead of a response, then close
    bool holdOpen = false;        // with raw: keep the connection open after the bytes instead
    bool endless = false;         // no length: `body` sent again and again, as fast as it is read
    qint64 bytesPerSecond = 0;    // the body at this pace, as over a slow line; 0: at once
    int speedUpMs = 0; // with bytesPerSecond: from a sixteenth of the pace, doubling to it over this time

    static ScriptedResponse json(int status, const QByteArray& body);
    static ScriptedResponse text(int status, const QByteArray& body,
                                 const QByteArray& contentType = "text/plain");
    static ScriptedResponse file(const QByteArray& body); // 200, binary
    static ScriptedResponse redirect(const QByteArray& location, int status = 302);
    // `file` as a server of byte ranges answers `request` for it: its ETag, "Accept-Ranges",
    // and a 206 with the bytes a "Range: bytes=a-b" or "bytes=a-" asks for (416 past the end)
    // when there is no If-Range or it names `etag`; the whole file otherwise.
    static ScriptedResponse byteRange(const QByteArray& file, const QByteArray& etag,
                                      const RecordedRequest& request);
};

// `bytes` in the gzip format, as a server sends a body with "Content-Encoding: gzip".
QByteArray gzipped(const QByteArray& bytes);

// A real HTTP/1.1 server on 127.0.0.1 (an ephemeral port), scripted by its user and recording
// every request it receives. Unscripted paths answer 404 unless a catch-all handler is given. The
// demo service of the run command is built on it; the tests know it as their fake service. It may
// run on a thread of its own: its script and records may be used from any thread, and its
// handlers run on its own thread.
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    explicit ScriptedServer(quint16 port = 0); // 0: any free port
    ~ScriptedServer() override;

    QString baseUrl() const; // http://127.0.0.1:<port>, no trailing "/"
    quint16 port() const { return m_server.serverPort(); }

    void on(const QByteArray& method, const QByteArray& path, const ScriptedResponse& response);
    void on(const QByteArray& method, const QByteArray& path, const Handler& handler);
    // Answers every request that no route above matches.
    void otherwise(Handler handler);
    // A long-running server keeps no record.
    void setRecording(bool on);

    QList<RecordedRequest> requests() const;
    int count(const QByteArray& method, const QByteArray& path) const;
    int connectionCount() const;
    // Connections the client has not closed yet.
    int openConnections() const;
    // The most connections open at once since the records were last cleared.
    int peakOpenConnections() const;
    // Bytes of endless bodies handed to the network so far.
    qint64 endlessBytesSent() const;
    void clearRequests();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const ScriptedResponse& response);

    Handler handlerFor(const RecordedRequest& request) const;

    QTcpServer m_server{this};           // a child: it moves with the service to another thread
    mutable QMutex m_lock;               // the script and the records below
    QHash<QByteArray, Handler> m_routes; // "METHOD path"
    Handler m_otherwise;
    bool m_recording = true;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, int> m_connectionIds;
    int m_connections = 0;
    int m_peakOpen = 0;
    qint64 m_endlessBytes = 0;
};

} // namespace quilvo::http
