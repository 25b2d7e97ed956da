/*
 * Fetches the start of a web address over a network manager made for this one fetch. The address
 * is checked first; then each pass of one loop sends a GET, waits for it to finish, and either
 * follows a redirect or returns the answer. One deadline spans all the passes, while the bytes are
 * collected afresh in each. What goes wrong ends up in the failure text, with answered left false.
 */
#include "service/outside_fetch.h"

#include "core/redirects.h"

#include <QCoro/QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

namespace quilvo {

namespace {

// "Image/JPEG; charset=binary" gives "image/jpeg". Without a semicolon the whole value is used.
QByteArray mediaType(const QByteArray& contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

} // namespace

bool isFetchableAddress(const QString& text) {
    // StrictMode makes a malformed text an invalid QUrl instead of repairing it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return isWebAddress(url);
}

QCoro::Task<OutsideStart> fetchOutsideStart(OutsideRequest request) {
    OutsideStart start;
    if (!isFetchableAddress(request.address.toString())) {
        start.failure = QStringLiteral("địa chỉ không hợp lệ");
        co_return start;
    }
    // A client of its own, never the service's: no connection, cookie or credential is shared.
    auto* manager = new QNetworkAccessManager;
    manager->setCookieJar(nullptr);
    // Runs on every co_return. Deletion is deferred because the coroutine may be resumed from
    // inside a reply's signal, and the replies are deleted with their manager.
    const auto dispose = qScopeGuard([manager] { manager->deleteLater(); });
    const QDeadlineTimer deadline(request.timeLimit);
    // Given an owner that has gone (between redirects, say): nothing more is asked.
    const bool abandonable = !request.abandonWith.isNull();
    QUrl address = request.address;
    for (int redirects = 0;; ++redirects) {
        // A null QPointer can mean no owner was given or the owner has gone; abandonable tells the
        // two apart.
        if (abandonable && !request.abandonWith) {
            start.failure = QStringLiteral("đã bỏ");
            co_return start;
        }
        QNetworkRequest networkRequest(address);
        // Qt must hand redirects back instead of following them, so that isSafeRedirect can check
        // each target first.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        // The bytes as they are: a limit counts what came over the wire.
        networkRequest.setRawHeader("Accept-Encoding", "identity");
        // The last position in a Range is inclusive: a limit of 1000 asks for bytes=0-999.
        if (request.fromStart)
            networkRequest.setRawHeader("Range", "bytes=0-" + QByteArray::number(request.limit - 1));
        QNetworkReply* reply = manager->get(networkRequest); // a child of the manager

        // Enough read: the rest of the body is never asked for.
        QByteArray& bytes = start.bytes;
        bytes.clear();
        bool full = false;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &bytes, &full, &request] {
            if (full)
                return;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (isRedirectStatus(status.toInt()))
                return; // its body is of no use
            // Never takes more than the room left. With a limit of 100 and 90 bytes held, 30 new
            // ones give 10 read and 20 waiting, which marks the body as cut.
            bytes += reply->read(request.limit - bytes.size());
            // More than the limit on its way: cut here (exactly the limit may be the whole body).
            if (bytes.size() >= request.limit && reply->bytesAvailable() > 0) {
                full = true;
                reply->abort();
            }
        });
        bool abandoned = false;
        if (request.abandonWith)
            QObject::connect(request.abandonWith, &QObject::destroyed, reply, [reply, &abandoned] {
                abandoned = true;
                reply->abort();
            });
        QTimer timeLimit;
        timeLimit.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&timeLimit, &QTimer::timeout, reply, [reply, &timedOut] {
            timedOut = true;
            reply->abort();
        });
        // Each pass gets only what is left of the deadline: 4 s spent on a redirect out of 15 s
        // leaves 11 s for the next request.
        timeLimit.start(Millis(std::max<qint64>(0, deadline.remainingTime())));
        co_await reply;
        timeLimit.stop();
        QObject::disconnect(reply, nullptr, reply, nullptr);
        // Picks up what was still buffered when the reply finished; bytes left over beyond the
        // limit mean the body was longer.
        if (!full && !timedOut && reply->error() == QNetworkReply::NoError) {
            bytes += reply->read(request.limit - bytes.size());
            full = reply->bytesAvailable() > 0;
        }

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The flags are looked at before the status, because an aborted reply may already have
        // received its headers and so have a valid one.
        if (abandoned) {
            start.failure = QStringLiteral("đã bỏ");
            bytes.clear();
            co_return start;
        }
        if (timedOut) {
            start.failure = QStringLiteral("quá thời gian chờ");
            bytes.clear();
            co_return start;
        }
        if (!status.isValid()) {
            start.failure = QStringLiteral("không kết nối được");
            co_return start;
        }
        const QByteArray location = reply->rawHeader("Location");
        if (isRedirectStatus(status.toInt()) && !location.isEmpty()) {
            const QUrl next = address.resolved(QUrl::fromEncoded(location));
            // The fifth redirect is still followed (redirects is 4, and 5 > 5 is false); the sixth
            // is refused. So at most six requests are sent.
            if (redirects + 1 > outsideRedirectLimit) {
                start.failure = QStringLiteral("quá %1 lần chuyển hướng").arg(outsideRedirectLimit);
                co_return start;
            }
            if (!isSafeRedirect(address, next)) {
                start.failure = QStringLiteral("chuyển hướng tới địa chỉ không an toàn");
                co_return start;
            }
            address = next;
            continue;
        }
        // An error status such as 404 counts as an answer too; judging it is left to the caller.
        start.answered = true;
        start.status = status.toInt();
        start.contentType = mediaType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        // Cut by us at the limit, or the body ended: a body that broke off is not whole.
        start.whole = !full && reply->error() == QNetworkReply::NoError;
        co_return start;
    }
}

} // namespace quilvo
