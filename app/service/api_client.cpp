/*
 * Sends the service's HTTP requests and turns the answers into records or exceptions. Reads go
 * through getJson(), which checks in turn that the answer is whole, that its status is below 400
 * and that it is JSON; the fetch methods then check the shape and build their records, long lists
 * on a worker thread. Writes pass through send() and acceptWriteAnswer(), and parseWriteBody()
 * where the body matters. The address, cookie and timings are set at construction and not changed
 * by the methods here, so requests may overlap. ping() and signIn() build their own headers to
 * leave the session cookie out.
 */
#include "service/api_client.h"

#include "core/display_text.h"
#include "core/json.h"
#include "core/path_segment.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace quilvo {

namespace {

const QString noConnectionMessage = QStringLiteral("Không kết nối được tới máy chủ");
const QString notJsonMessage = QStringLiteral("Phản hồi không phải JSON hợp lệ");

// Status 0, which no HTTP answer has, marks a failure without a usable answer: no connection, or
// one that broke off before the body was complete.
ApiError noConnection() {
    return ApiError(0, noConnectionMessage);
}

// 262,144 bytes: getJson() parses a body up to and including this size on the spot, and a longer
// one on a worker thread.
constexpr qsizetype largeAnswerBytes = 256 * 1024;

QString httpErrorMessage(int status) {
    return QStringLiteral("Lỗi HTTP %1").arg(status);
}

// Throws ResponseFormatError for a body that is not JSON, where getJson() reports the same text as
// an ApiError with the status.
Json parseWriteBody(const QByteArray& body) {
    auto value = parseJson(body);
    if (!value)
        throw ResponseFormatError(notJsonMessage);
    return std::move(*value);
}

QByteArray compact(const Json& value) {
    return QByteArray::fromStdString(value.dump());
}

} // namespace

ApiClient::ApiClient(QString baseUrl, std::optional<QString> cookie, Timings timings)
    : m_baseUrl(std::move(baseUrl))
    , m_cookie(std::move(cookie))
    , m_timings(timings) {}

// Plain joining: the path brings its own leading slash, and an id has to go through pathSegment()
// before it is put in, since a raw '?' in it would start a query.
QUrl ApiClient::buildUri(const QString& path) const {
    return QUrl(m_baseUrl + path);
}

// Refuses 0x00 to 0x1F and 0x7F, so a tab or line feed fails while a space (0x20) passes. An empty
// text passes too; baseHeaders() tests for that separately.
bool ApiClient::isSendableCookie(const QString& value) {
    // A control character would end the header line early and start another one.
    return std::none_of(value.begin(), value.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

Headers ApiClient::baseHeaders() const {
    // Accept has to stay the first entry: fetchVideoStart() replaces its value by position.
    Headers headers{{"Accept", "application/json"}};
    if (m_cookie) {
        // Trimmed before the test, so a line feed left at the end by pasting does not rule the
        // cookie out. A blank or unsendable one is dropped without an error, and the request goes
        // out with no session.
        const QString value = m_cookie->trimmed();
        if (!value.isEmpty() && isSendableCookie(value))
            headers.append({QByteArray("Cookie"), QByteArray(cookieName) + '=' + value.toUtf8()});
    }
    return headers;
}

// The address is built before this returns, so `path` need not outlive the call, even though the
// answer comes later.
QCoro::Task<HttpAnswer> ApiClient::send(QByteArray method, const QString& path, Headers headers,
                                        QByteArray body, Millis limit) const {
    // Not a coroutine itself: GCC 12 destroys braced temporaries inside a co_await twice.
    const HttpRequest request{std::move(method), buildUri(path), std::move(headers), std::move(body), limit};
    return sendHttp(request);
}

QCoro::Task<Json> ApiClient::getJson(QString path) const {
    const HttpAnswer answer = co_await send("GET", path, baseHeaders(), {}, m_timings.exchange);
    // Tested before the status, because an answer that broke off may carry a good status and half
    // a body.
    if (!answer.complete)
        throw noConnection();
    const QByteArray& body = answer.body;
    // The service's own error text goes first in both branches; a 401 without one gets the
    // not-signed-in sentence instead of the bare status number.
    if (answer.status == 401)
        throw ApiError(401, errorText(body).value_or(QStringLiteral("Chưa đăng nhập")));
    if (answer.status >= 400)
        throw ApiError(answer.status, errorText(body).value_or(httpErrorMessage(answer.status)));
    // A large answer (the jobs of a busy account) is parsed on a worker thread: the UI keeps its
    // frames meanwhile.
    std::optional<Json> value;
    if (body.size() > largeAnswerBytes) {
        // The worker gets its own QByteArray, which shares the bytes with `body` instead of
        // copying them.
        QFuture<std::optional<Json>> parsing =
            QtConcurrent::run([](const QByteArray& text) { return parseJson(text); }, body);
        std::optional<Json> parsed = co_await parsing; // named first: GCC 12 and co_await results
        value = std::move(parsed);
    } else {
        value = parseJson(body);
    }
    // Each status below 400 gets this far, so a redirect or an answer without content also fails
    // here if its body is not JSON.
    if (!value)
        throw ApiError(answer.status, notJsonMessage);
    co_return std::move(*value);
}

QCoro::Task<bool> ApiClient::ping() const {
    // Never with the session cookie.
    Headers headers;
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    const HttpAnswer answer = co_await send("GET", QStringLiteral("/api/ping"), headers, {}, m_timings.ping);
    // Answers of the wrong kind give false instead of an exception, and only 200 counts: a 204 is
    // not taken as a sign of life.
    if (!answer.complete || answer.status != 200)
        co_return false;
    const auto value = parseJson(answer.body);
    if (!value || !value->is_object())
        co_return false;
    const auto ok = value->find("ok");
    // Only a real true will do: {"ok": 1} and {"ok": "true"} both give false.
    co_return ok != value->end() && ok->is_boolean() && ok->get<bool>();
}

QCoro::Task<ProfileRecord> ApiClient::fetchMe() const {
    const Json value = co_await getJson(QStringLiteral("/api/me"));
    if (!value.is_object())
        throw ApiError(200, QStringLiteral("Phản hồi /api/me không hợp lệ"));
    co_return ProfileRecord::fromJson(value);
}

QCoro::Task<Json> ApiClient::getJsonShaped(QString path, bool wantArray, QString badShapeMessage) const {
    Json value = co_await getJson(path);
    // One test for both shapes: an answer of null is neither array nor object, so it fails
    // whichever is wanted. The 200 is written out because getJson() hands on the value without its
    // status.
    if (wantArray ? !value.is_array() : !value.is_object())
        throw ApiError(200, badShapeMessage);
    co_return std::move(value);
}

QCoro::Task<std::vector<ModelRecord>> ApiClient::fetchModels() const {
    const Json value = co_await getJsonShaped(QStringLiteral("/api/models"), true,
                                              QStringLiteral("Phản hồi /api/models không hợp lệ"));
    co_return readModels(value);
}

QCoro::Task<PricingRecord> ApiClient::fetchPricing() const {
    const Json value = co_await getJsonShaped(QStringLiteral("/api/pricing"), false,
                                              QStringLiteral("Phản hồi /api/pricing không hợp lệ"));
    co_return PricingRecord::fromJson(value);
}

QCoro::Task<std::vector<JobRecord>> ApiClient::fetchJobs() const {
    // Not const, so that it can be moved into the worker's task below: copying a JSON value copies
    // its whole tree. It must not be read after the move.
    Json value = co_await getJson(QStringLiteral("/api/jobs"));
    // Ten thousand jobs take a while to read: not on the UI thread. The future is named first:
    // GCC 12 mishandles temporaries with destructors inside a co_await.
    QFuture<std::vector<JobRecord>> reading =
        QtConcurrent::run([](const Json& answer) { return readJobs(answer); }, std::move(value));
    std::vector<JobRecord> jobs = co_await reading;
    co_return jobs;
}

QCoro::Task<QString> ApiClient::fetchShareLink(QString jobId) const {
    const QString path = QStringLiteral("/api/jobs/") + pathSegment(jobId) + QStringLiteral("/share");
    const Json value = co_await getJson(path);
    // Only a web address is handed on to the clipboard: a "javascript:" or "file:" link pasted
    // into a browser or chat would do something else than open the video.
    const QString link = memberText(value, "shareUrl").value_or(QString()).trimmed();
    // Strict mode refuses malformed text instead of repairing it. QUrl gives the scheme in lower
    // case, so "HTTPS:" passes the comparison below; an address without a host does not.
    const QUrl address(link, QUrl::StrictMode);
    const bool web =
        address.isValid() && !address.host().isEmpty() &&
        (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
    // The link is returned as the service wrote it, apart from the trimming; an empty text stands
    // for no usable link.
    co_return web ? link : QString();
}

QCoro::Task<std::vector<ApiKeyRecord>> ApiClient::listKeys() const {
    const QString badShape = QStringLiteral("Phản hồi /keys không hợp lệ");
    Json value = co_await getJsonShaped(QStringLiteral("/api/dev/v1/keys"), false, badShape);
    const auto keys = value.find("keys");
    // A missing or null list means no keys and is no error; a value of another type is.
    if (keys == value.end() || keys->is_null())
        co_return std::vector<ApiKeyRecord>();
    if (!keys->is_array())
        throw ApiError(200, badShape);
    // Not a copy, and not on the UI thread: the answer may be tens of megabytes.
    QFuture<std::vector<ApiKeyRecord>> reading =
        QtConcurrent::run([](const Json& list) { return readEach<ApiKeyRecord>(list); }, std::move(*keys));
    std::vector<ApiKeyRecord> records = co_await reading;
    co_return records;
}

QCoro::Task<QByteArray> ApiClient::fetchVideoStart(QString jobId, qint64 limit) const {
    Headers headers = baseHeaders();
    // Replaces the value of Accept, the first header baseHeaders() puts in; the cookie, if there
    // is one, stays.
    headers.first().second = "video/mp4";
    // Both ends of a byte range are included, hence the minus one: a limit of 4,194,304 asks for
    // bytes=0-4194303. The limit has to be at least 1, or the range would be malformed.
    headers.append({QByteArray("Range"), "bytes=0-" + QByteArray::number(limit - 1)});
    HttpRequest request{"GET",
                        buildUri(QStringLiteral("/v/") + pathSegment(jobId)),
                        std::move(headers),
                        {},
                        m_timings.exchange};
    // A server is free to ignore Range and send the whole video; the cap keeps such an answer from
    // being taken in full.
    request.maxBodyBytes = limit;
    const HttpAnswer answer = co_await sendHttp(request);
    if (!answer.complete)
        throw noConnection();
    // 206 is the part asked for; 200 is the whole video, which is fine when it fits the limit. A 3
    // MiB video sent whole under a 4 MiB limit is accepted, a longer one is refused as oversized
    // below.
    if (answer.status != 200 && answer.status != 206)
        throw ApiError(answer.status, httpErrorMessage(answer.status));
    if (answer.oversized)
        throw ApiError(answer.status, QStringLiteral("Video lớn hơn phần đầu đã xin"));
    co_return answer.body;
}

// Returns a reference into `answer`, so the answer has to be a named object that lives as long as
// the body is in use, as it is in the callers here.
const QByteArray& ApiClient::acceptWriteAnswer(const HttpAnswer& answer) {
    if (!answer.complete)
        throw noConnection();
    // A 401 is an error like any other here: no not-signed-in text.
    if (answer.status >= 400)
        throw ApiError(answer.status, errorText(answer.body).value_or(httpErrorMessage(answer.status)));
    return answer.body;
}

QCoro::Task<QString> ApiClient::createJob(QString imageUrl, QString videoUrl, qint64 modelId, QString quality,
                                          QString seconds) const {
    Json body = Json::object();
    body["modelId"] = modelId;
    body["imageUrl"] = toStd(imageUrl);
    body["videoUrl"] = toStd(videoUrl);
    body["seconds"] = toStd(seconds);
    body["quality"] = toStd(quality);
    body["ratio"] = "9:16";
    Headers headers = baseHeaders();
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    const HttpAnswer answer = co_await send("POST", QStringLiteral("/api/dev/v1/create"), headers,
                                            compact(body), m_timings.createJob);
    const Json value = parseWriteBody(acceptWriteAnswer(answer));
    const auto jobId = value.is_object() ? value.find("jobId") : value.end();
    if (!value.is_object() || jobId == value.end() || jobId->is_null())
        throw ApiError(answer.status, QStringLiteral("Tạo job không thành công"));
    // The id may come as text or as a number: "42" and 42 both give 42 as text, without quotes.
    co_return jobId->is_string() ? toQString(jobId->get<std::string>()) : toQString(jobId->dump());
}

QCoro::Task<QString> ApiClient::createKey(QString name, int perMinuteLimit) const {
    Json body = Json::object();
    body["name"] = name.isEmpty() ? std::string("default") : toStd(name);
    // A limit of 60 is left out of the request, which leaves the choice to the service. 120 is
    // sent as a window of 60000 ms, one minute, with a max of 120.
    if (perMinuteLimit != 60)
        body["rateLimit"] = Json{{"windowMs", 60000}, {"max", perMinuteLimit}};
    Headers headers = baseHeaders();
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    const HttpAnswer answer =
        co_await send("POST", QStringLiteral("/api/dev/v1/keys"), headers, compact(body), m_timings.exchange);
    const Json value = parseWriteBody(acceptWriteAnswer(answer));
    if (!value.is_object())
        throw ApiError(answer.status, QStringLiteral("Phản hồi không hợp lệ"));
    // An answer without a `key` text gives an empty string, not an exception, so the caller has to
    // look for that case.
    co_return memberText(value, "key").value_or(QString());
}

QCoro::Task<> ApiClient::deleteKey(QString keyId) const {
    const HttpAnswer answer =
        co_await send("DELETE", QStringLiteral("/api/dev/v1/keys/") + pathSegment(keyId), baseHeaders(), {},
                      m_timings.exchange);
    // Called for its exceptions alone: the body is not parsed, so a deletion answered with an
    // empty body succeeds.
    acceptWriteAnswer(answer);
}

QCoro::Task<QString> ApiClient::signIn(QString password) const {
    Json body = Json::object();
    body["password"] = toStd(password);
    // Exactly these two headers: a sign-in never carries an old session.
    Headers headers;
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    const HttpAnswer answer =
        co_await send("POST", QStringLiteral("/api/login"), headers, compact(body), m_timings.exchange);
    const Json value = parseWriteBody(acceptWriteAnswer(answer));
    const auto ok = value.is_object() ? value.find("ok") : value.end();
    // A status below 400 is not enough: the body must also say "ok": true before the cookie is
    // looked at.
    if (!value.is_object() || ok == value.end() || !ok->is_boolean() || !ok->get<bool>())
        throw ApiError(answer.status, QStringLiteral("Đăng nhập không thành công"));
    const QString setCookie = QString::fromUtf8(answer.setCookie);
    if (setCookie.isEmpty())
        throw ApiError(answer.status,
                       QStringLiteral("Máy chủ trả phiên (cookie) là httpOnly — dùng cách dán cookie"));
    const QString session = extractSessionValue(setCookie);
    // extractSessionValue() gives back the whole text when it finds no cookie of the right name,
    // and this test is what stops such a text from being returned as a session.
    if (!isValidSessionValue(session))
        throw ApiError(answer.status, QStringLiteral("Phiên trả về không đúng định dạng"));
    // The value goes to the caller; this client keeps the cookie it was built with, so a signed-in
    // client has to be constructed anew.
    co_return session;
}

std::optional<QString> ApiClient::extractErrorMessage(const QString& body) {
    return errorText(body.toUtf8());
}

// Gives nothing for an empty body, for one that is not a JSON object and for an "error" that is
// missing or not text, so callers can add their own sentence with value_or().
std::optional<QString> ApiClient::errorText(const QByteArray& body) {
    if (body.isEmpty())
        return std::nullopt;
    const auto value = parseJson(body);
    if (!value || !value->is_object())
        return std::nullopt;
    const auto error = value->find("error");
    if (error == value->end() || !error->is_string())
        return std::nullopt;
    return displayTextFromUtf8(error->get_ref<const std::string&>());
}

// Takes a bare value, a cookie header's content or several cookies joined together, with or
// without quotes around the whole. From "a=1; NAME=x.y.z; Path=/", with the cookie's name for
// NAME, it gives x.y.z. If the name occurs twice, the first one counts.
QString ApiClient::extractSessionValue(const QString& cookieText) {
    QString text = cookieText.trimmed();
    // The size test keeps a lone quote, which both starts and ends the text, from being cut as a
    // pair.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2).trimmed();
    // Qt joins several Set-Cookie headers with a line feed, so a line feed separates pieces too.
    // (Split by hand: a regular expression here would bring in its compiler at start-up.)
    const QString pieces = QString(text).replace(QLatin1Char('\n'), QLatin1Char(';'));
    for (const QString& piece : pieces.split(QLatin1Char(';'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // Skips pieces without '=' and those with nothing before it. The cut is made at the first
        // '=', so a value may contain more of them.
        if (equals <= 0)
            continue;
        if (piece.left(equals).trimmed() == QLatin1String(cookieName))
            return piece.mid(equals + 1).trimmed();
    }
    // No piece had the name, so the text is taken to be the bare value; its format is left to
    // isValidSessionValue().
    return text;
}

// Checks the form alone, 8 to 200 characters in three parts split by dots; whether the session is
// still good is for the service to say. "user-1.abc.def" passes with 14 characters, while
// "User-1.abc.def" fails on its capital letter.
bool ApiClient::isValidSessionValue(const QString& value) {
    if (value.size() < 8 || value.size() > 200)
        return false;
    const QStringList parts = value.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    const QString& first = parts.front();
    if (first.isEmpty() || first.size() > 64)
        return false;
    // The character rule covers the first part; the other two are bound by the count of dots and
    // the total length.
    for (const QChar c : first) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                             c == QLatin1Char('-');
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace quilvo
