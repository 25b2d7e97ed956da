#pragma once

#include "core/body_length.h"
#include "core/timings.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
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
    // An exchange that carries the session cookie never follows a redirect to another scheme,
    // host or port: the cookie would go along.
    bool sameOriginRedirectsOnly = true;
    // A body larger than this (after decompression) is not read: the exchange is ended at once.
    qint64 maxBodyBytes = 32 * 1024 * 1024;
};

struct HttpAnswer {
    bool complete = false; // false: no answer (no status line, transport failure or time limit)
    int status = 0;
    QByteArray body;
    QByteArray setCookie;   // every Set-Cookie header, joined by a line feed
    bool oversized = false; // the body passed maxBodyBytes and was dropped
};

// One HTTP exchange on a connection of its own. Any response with a status line and a complete
// body is an answer with that status. The time limit covers the whole exchange, from sending
// until the last byte of the body; past it the connection is closed. Never throws.
// The request is read before the first wait, so it need not outlive the call.
QCoro::Task<HttpAnswer> sendHttp(const HttpRequest& request);

// A failure of the connection itself: whatever status line came before it, the answer is not
// complete. (Qt files HTTP statuses such as 400, 407 or 418 under other codes: those are answers.)
// A redirect refused for leaving the origin is an answer too: the redirect's own.
bool isTransportFailure(QNetworkReply::NetworkError error);

} // namespace quilvo
