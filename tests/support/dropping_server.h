#pragma once

#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace quilvo::test {

// A server on 127.0.0.1 that takes each connection and drops it at once: no status ever comes
// back, as with a lost connection. Qt's HTTP client sends a request once more when its connection
// drops before any answer, so one request is one or two connections here.
class DroppingServer : public QTcpServer {
public:
    DroppingServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    int connections = 0;
};

} // namespace quilvo::test
