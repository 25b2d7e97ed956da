#pragma once

#include "core/json_fwd.h"
#include "core/timings.h"
#include "service/api_error.h"
#include "service/api_key_record.h"
#include "service/http_exchange.h"
#include "service/job_record.h"
#include "service/model_record.h"
#include "service/pricing_record.h"
#include "service/profile_record.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quilvo {

// A successful status whose body is not JSON, from an exchange that does not turn that into an
// ApiError. Callers show its text; the sign-in screen retries it.
class ResponseFormatError : public UserFacingError {
public:
    using UserFacingError::UserFacingError;
};

// Every exchange with the service. A small immutable value: build one per exchange from the base
// URL and session cookie in force. It holds no connection, cache or other state. Operations read
// the client only before their first wait, so a started task may outlive the client.
class ApiClient {
public:
    static constexpr const char* cookieName = "quilvo_auth";

    ApiClient(QString baseUrl, std::optional<QString> cookie, Timings timings = {});

    QString baseUrl() const { return m_baseUrl; }

    // baseUrl + path, parsed as one text. `path` starts with "/api/".
    QUrl buildUri(const QString& path) const;
    // Accept: application/json, plus the session cookie when there is a non-blank one.
    Headers baseHeaders() const;

    QCoro::Task<Json> getJson(QString path) const;
    QCoro::Task<bool> ping() const;

    // The read operations give the answer as records, read tolerantly; lists that may be large
    // are read on a worker thread.
    QCoro::Task<ProfileRecord> fetchMe() const;
    QCoro::Task<std::vector<ModelRecord>> fetchModels() const;
    QCoro::Task<PricingRecord> fetchPricing() const;
    QCoro::Task<std::vector<JobRecord>> fetchJobs() const;
    // The link's text ("shareUrl"); empty when the answer has none.
    QCoro::Task<QString> fetchShareLink(QString jobId) const;
    QCoro::Task<std::vector<ApiKeyRecord>> listKeys() const;
    // The first `limit` bytes of a job's video, asked for as a byte range (a poster is made from
    // them). A service that sends more than that gives no bytes: ApiError, as for any status
    // other than 200 or 206.
    QCoro::Task<QByteArray> fetchVideoStart(QString jobId, qint64 limit) const;

    // The new job's id as text. `quality` and `seconds` are sent as the texts they are.
    QCoro::Task<QString> createJob(QString imageUrl, QString videoUrl, qint64 modelId, QString quality,
                                   QString seconds) const;
    // The new key's text ("key"); empty when the answer has none.
    QCoro::Task<QString> createKey(QString name, int perMinuteLimit) const;
    QCoro::Task<> deleteKey(QString keyId) const;
    QCoro::Task<QString> signIn(QString password) const;

    // The service's own error text from an error body: the text member "error" of a JSON object.
    static std::optional<QString> extractErrorMessage(const QString& body);
    // The value of the quilvo_auth cookie inside Set-Cookie text; the text itself when unnamed.
    static QString extractSessionValue(const QString& cookieText);
    static bool isValidSessionValue(const QString& value);
    // False for a value holding a control character (CR, LF, NUL, …): it is never sent.
    static bool isSendableCookie(const QString& value);

private:
    QCoro::Task<HttpAnswer> send(QByteArray method, const QString& path, Headers headers, QByteArray body,
                                 Millis limit) const;
    QCoro::Task<Json> getJsonShaped(QString path, bool wantArray, QString badShapeMessage) const;
    // Shared by the write operations: the decoded body of an answer below 400, or the ApiError.
    static const QByteArray& acceptWriteAnswer(const HttpAnswer& answer);
    static std::optional<QString> errorText(const QByteArray& body);

    QString m_baseUrl;
    std::optional<QString> m_cookie;
    Timings m_timings;
};

} // namespace quilvo
