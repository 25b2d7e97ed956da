#include "service/http_exchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>

namespace quilvo {

bool isTransportFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::InsecureRedirectError)
        return false;
    const int code = int(error);
    return (code >= 1 && code <= 99) || error == QNetworkReply::ProtocolFailure;
}

QCoro::Task<HttpAnswer> sendHttp(const HttpRequest& request) {
    HttpAnswer answer;
    if (!request.url.isValid() || request.url.scheme().isEmpty())
        co_return answer;

    // A manager per exchange: no connection is shared with any other exchange. It and its reply
    // are deleted from the event loop, never here: the wait below can end inside the reply's own
    // abort() or finished() call, and deleting the reply there would crash on the way back.
    auto* manager = new QNetworkAccessManager;
    const auto dispose = qScopeGuard([manager] { manager->deleteLater(); });
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.sameOriginRedirectsOnly) {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::SameOriginRedirectPolicy);
    } else {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);
        networkRequest.setMaximumRedirectsAllowed(5);
    }

    QNetworkReply* reply = nullptr; // a child of the manager
    if (request.method == "GET")
        reply = manager->get(networkRequest);
    else if (request.method == "POST")
        reply = manager->post(networkRequest, request.body);
    else if (request.method == "DELETE")
        reply = manager->deleteResource(networkRequest);
    else
        reply = manager->sendCustomRequest(networkRequest, request.method, request.body);

    bool oversized = false;
    // A declared length over the limit is refused with the headers, before any of the body comes
    // in; a body of no declared length (chunked, or decompressed by Qt) is counted as it comes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, &oversized, limit = request.maxBodyBytes] {
                         const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
                         if (!oversized && declared.isValid() && declared.toLongLong() > limit) {
                             oversized = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, &oversized, limit = request.maxBodyBytes] {
                         if (!oversized && reply->bytesAvailable() > limit) {
                             oversized = true;
                             reply->abort();
                         }
                     });
    QTimer timeLimit;
    timeLimit.setSingleShot(true);
    QObject::connect(&timeLimit, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeLimit.start(request.timeLimit);

    co_await reply;
    timeLimit.stop();
    QObject::disconnect(reply, &QNetworkReply::readyRead, reply, nullptr);
    QObject::disconnect(reply, &QNetworkReply::metaDataChanged, reply, nullptr);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return answer;
    if (oversized) {
        answer.complete = true;
        answer.oversized = true;
        answer.status = status.toInt();
        co_return answer;
    }
    if (isTransportFailure(reply->error()))
        co_return answer;
    QByteArray body = reply->readAll();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (bodyCutShort(declared.isValid() ? declared.toLongLong() : -1, reply->rawHeader("content-encoding"),
                     body.size()))
        co_return answer;
    answer.complete = true;
    answer.status = status.toInt();
    answer.body = std::move(body);
    answer.setCookie = reply->rawHeader("set-cookie");
    co_return answer;
}

} // namespace quilvo
