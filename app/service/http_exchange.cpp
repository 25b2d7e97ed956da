#include "service/http_exchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>

namespace quilvo {

namespace {

// HTTP error statuses come back from Qt as content or server errors with the status set; those
// are answers. Everything else that is not NoError means no complete answer arrived.
bool isAnswer(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::NoError)
        return true;
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

} // namespace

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

    QNetworkReply* reply = nullptr; // a child of the manager
    if (request.method == "GET")
        reply = manager->get(networkRequest);
    else if (request.method == "POST")
        reply = manager->post(networkRequest, request.body);
    else if (request.method == "DELETE")
        reply = manager->deleteResource(networkRequest);
    else
        reply = manager->sendCustomRequest(networkRequest, request.method, request.body);

    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit.start(request.timeLimit);

    co_await reply;
    limit.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !isAnswer(reply->error()))
        co_return answer;
    answer.complete = true;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.setCookie = reply->rawHeader("set-cookie");
    co_return answer;
}

} // namespace quilvo
