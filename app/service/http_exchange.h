#pragma once

#include "service/timings.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>
#include <utility>

namespace quilvo {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method; // GET, POST or DELETE
    QUrl url;
    Headers headers;
    QByteArray body;
    Millis timeLimit{15'000};
};

struct HttpAnswer {
    bool complete = false; // false: no complete answer (transport failure or time limit)
    int status = 0;
    QByteArray body;
    QByteArray setCookie; // every Set-Cookie header, joined by a line feed
};

// One HTTP exchange on a connection of its own. The time limit covers the whole exchange, from
// sending until the last byte of the body; past it the request is aborted. Never throws.
// The request is read before the first wait, so it need not outlive the call.
QCoro::Task<HttpAnswer> sendHttp(const HttpRequest& request);

} // namespace quilvo
