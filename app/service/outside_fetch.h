#pragma once

#include "core/timings.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace quilvo {

// The start of what an address the user typed points at: a picture, or a video's first
// megabytes. These addresses are the user's own, not the service's: nothing of the session goes
// to them, and what they answer is bounded.
struct OutsideStart {
    bool answered = false;  // false: no answer (no connection, a time-out, a redirect refused)
    int status = 0;         // the final answer's status
    QByteArray contentType; // its Content-Type, lower case, without parameters
    QByteArray bytes;       // at most the limit, from the start of the body
    bool whole = false;     // the body ended within the limit
    QString failure;        // without an answer: why
};

struct OutsideRequest {
    QUrl address;
    qint64 limit = 0;       // bytes read at most; the exchange ends there
    bool fromStart = false; // ask for the first `limit` bytes only (a Range); a 200 is fine too
    Millis timeLimit{15'000};
    // When this goes, so does the exchange: nobody waits for it any more.
    QPointer<QObject> abandonWith;
};

constexpr int outsideRedirectLimit = 5;

// An http or https address with a host: only those are fetched.
bool isFetchableAddress(const QString& text);

// One GET on a connection of its own, with no cookie sent or kept and nothing from the service.
// Redirects are followed here, at most five, to http or https only and never from https to http.
// The time limit covers everything, redirects included. Never throws.
QCoro::Task<OutsideStart> fetchOutsideStart(OutsideRequest request);

} // namespace quilvo
