/*
 * Runs ApiClient against FakeService, a scripted HTTP server, and compares what comes back with
 * literal expected values. A test registers its answers with on(), builds a client for the fake's
 * base URL, waits for the asynchronous call through settle(), then turns the outcome into one
 * string with describe() so that failures and values can share one expected column. Where the
 * request matters too, the test reads it back from the fake, which works only after the call has
 * settled. Functions ending in _data supply the rows for the test of the same name. A few tests
 * call static or free helper functions directly and need no server.
 */
#include "async.h"
#include "core/json.h"
#include "fake_service.h"
#include "service/api_client.h"
#include "test_context.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::Outcome;
using quilvo::test::q;
using quilvo::test::settle;
using quilvo::test::shortTimings;

namespace {

// The text counterpart of q(), for expected strings: a row can write a response body and its
// expected dump in the same single-quoted shorthand. Decoding as UTF-8 keeps accented letters
// intact.
QString qs(const char* text) {
    return QString::fromUtf8(q(text));
}

// Takes the response by value, so the caller's object keeps its own delay. The delays used by the
// rows (500, 1000 and 1500 ms) are picked to fall on one side or the other of the limits in
// shortTimings(); changing those limits means checking these numbers too.
FakeResponse late(FakeResponse response, int ms) {
    response.delayMs = ms;
    return response;
}

// The full body is valid JSON and the status is 200, so the early close is the one thing that can
// make the call fail.
FakeResponse cutShort() {
    FakeResponse response = FakeResponse::json(200, q("{'models':[1,2,3,4,5,6,7,8,9,10]}"));
    response.closeMidBody = true;
    return response;
}

// Adds one Set-Cookie header per entry instead of joining them, so a test can check that later
// headers are searched as well. The default body has ok set to true because sign-in looks at the
// cookies only after accepting that member.
FakeResponse withCookies(const QList<QByteArray>& cookies, const QByteArray& body = q("{'ok':true}")) {
    FakeResponse response = FakeResponse::json(200, body);
    for (const QByteArray& cookie : cookies)
        response.headers.append({"Set-Cookie", cookie});
    return response;
}

// The records of an answer in short: what tells one answer from another.
QString summary(const ProfileRecord& me) {
    // A missing email shows as "-", which keeps it apart from an email that is present but empty.
    return QStringLiteral("me ") + me.email.value_or(QStringLiteral("-"));
}
QString summary(const PricingRecord& pricing) {
    // Sizes are enough to show that a member of the wrong type was read as an empty list: packs
    // [{}] with tiers 3 gives "packs 1, tiers 0".
    return QStringLiteral("packs %1, tiers %2").arg(pricing.packs.size()).arg(pricing.tiers.size());
}
QString summary(const ModelRecord& model) {
    // A model id is an optional number, so an id sent as text ends up as "-", whereas job and key
    // ids are already text.
    return model.id ? QString::number(*model.id) : QStringLiteral("-");
}
QString summary(const JobRecord& job) {
    return job.id;
}
QString summary(const ApiKeyRecord& key) {
    return key.id;
}
// Joins the single summaries, so ids 7 and none give "[7,-]" and an empty list gives "[]". The
// overloads it calls must stay above it: they are in the unnamed namespace, not beside the record
// types, so lookup at instantiation would not find ones declared later.
template <typename Record> QString summary(const std::vector<Record>& records) {
    QStringList parts;
    for (const Record& record : records)
        parts << summary(record);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// "code|message" for an ApiError, "plain|text" for another failure, the compact JSON, the text or
// the records' summary for a value.
template <typename T> QString describe(const Outcome<T>& outcome) {
    // ApiError is tried before std::runtime_error so that the status code is kept even if an error
    // would match both. The value branches below dereference outcome.value without a check and
    // rely on these two returns having dealt with failures.
    if (const auto error = outcome.template errorAs<ApiError>())
        return QStringLiteral("%1|%2").arg(error->code).arg(error->message);
    if (const auto other = outcome.template errorAs<std::runtime_error>())
        return QStringLiteral("plain|") + QString::fromUtf8(other->what());
    // The branches must be if constexpr: the ones not taken are never instantiated, so a void
    // outcome needs no value to dereference and Json needs no summary() overload.
    if constexpr (std::is_same_v<T, Json>)
        return toQString(outcome.value->dump());
    else if constexpr (std::is_same_v<T, QString>)
        return *outcome.value;
    else if constexpr (std::is_void_v<T> || std::is_same_v<T, std::monostate>)
        return QStringLiteral("done");
    else
        return summary(*outcome.value);
}

} // namespace

// Qt Test finds the private slots through the meta-object, pairs each test with its _data slot by
// name, and runs init() and cleanup() around every row.
class TestApiClient : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;

    // Reads the base URL from m_service, so it works only between init() and cleanup(). Without a
    // cookie the client is signed out. In settle(client().fetchJobs()) the temporary client lives
    // until the whole expression ends, so it outlasts the call it started.
    ApiClient client(std::optional<QString> cookie = std::nullopt) const {
        return ApiClient(m_service->baseUrl(), cookie, shortTimings());
    }

private slots:
    // A new server per row means that routes, recorded requests and connection counts start empty;
    // tests that expect an exact count depend on it.
    void init() { m_service = std::make_unique<FakeService>(); }
    // Qt Test calls this even when a comparison has ended the test early, so a failed row cannot
    // leave its server running.
    void cleanup() { m_service.reset(); }

    // Expected texts follow three patterns: compact JSON on success, "status|message" when the
    // server answered with something unusable, and "0|message" when no complete answer arrived in
    // time.
    void getJsonOutcomes_data() {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty array") << FakeResponse::json(200, "[]") << "[]";
        QTest::newRow("object") << FakeResponse::json(200, q("{'b':1,'a':[true,null]}"))
                                << qs("{'b':1,'a':[true,null]}");
        // The lone byte FF is not valid UTF-8. It becomes the replacement character, bytes EF BF
        // BD, and the rest of the document is still accepted.
        QTest::newRow("malformed utf-8 replaced")
            << FakeResponse::json(200, "[\"x\xff\"]") << QString::fromUtf8("[\"x\xef\xbf\xbd\"]");
        QTest::newRow("200 empty") << FakeResponse::json(200, "") << "200|Phản hồi không phải JSON hợp lệ";
        // getJson() needs a body even for 204, so this is a failure here, while deleteKey()
        // accepts the same answer as success.
        QTest::newRow("204 empty") << FakeResponse::json(204, "") << "204|Phản hồi không phải JSON hợp lệ";
        QTest::newRow("200 html") << FakeResponse::text(200, "<html/>", "text/html")
                                  << "200|Phản hồi không phải JSON hợp lệ";
        QTest::newRow("401 with error text")
            << FakeResponse::json(401, q("{'error':'Phiên đã hết hạn'}")) << "401|Phiên đã hết hạn";
        // Without a usable error text, getJson() has a message of its own for 401; the other
        // statuses fall back to "Lỗi HTTP" and the number.
        QTest::newRow("401 html") << FakeResponse::text(401, "<html>login</html>", "text/html")
                                  << "401|Chưa đăng nhập";
        // An empty error text still counts as a text: the message stays empty and the 401 fallback
        // is not used.
        QTest::newRow("401 empty error text") << FakeResponse::json(401, q("{'error':''}")) << "401|";
        QTest::newRow("500 with error text")
            << FakeResponse::json(500, q("{'error':'Máy chủ lỗi'}")) << "500|Máy chủ lỗi";
        // Only a string counts as error text. The number 5 is ignored and the fallback names the
        // status.
        QTest::newRow("503 numeric error") << FakeResponse::json(503, q("{'error':5}")) << "503|Lỗi HTTP 503";
        QTest::newRow("404 array body") << FakeResponse::json(404, "[]") << "404|Lỗi HTTP 404";
        QTest::newRow("body cut short") << cutShort() << "0|Không kết nối được tới máy chủ";
        // A late answer is reported exactly like a lost connection, with code 0, even though its
        // status would have been 200.
        QTest::newRow("late beyond limit")
            << late(FakeResponse::json(200, "[]"), 1500) << "0|Không kết nối được tới máy chủ";
        FakeResponse silent;
        silent.neverAnswer = true;
        QTest::newRow("never answers") << silent << "0|Không kết nối được tới máy chủ";
    }

    void getJsonOutcomes() {
        QFETCH(FakeResponse, response);
        QFETCH(QString, expected);
        m_service->on("GET", "/api/models", response);
        QCOMPARE(describe(settle(client().getJson(QStringLiteral("/api/models")))), expected);
    }

    void everyStatusLineIsAnAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withErrorText");
        // 407 is included because HTTP libraries often treat it as a proxy's demand for
        // credentials; here it has to come through as an ordinary answer with its status.
        for (const int status : {400, 404, 407, 418, 422, 503}) {
            QTest::addRow("%d with error text", status) << status << true;
            QTest::addRow("%d plain", status) << status << false;
        }
    }

    // Checks one read and one write per status, since the two kinds of operation must agree on how
    // an error status is reported. Markup in the server's text is passed on unchanged, neither
    // stripped nor escaped.
    void everyStatusLineIsAnAnswer() {
        QFETCH(int, status);
        QFETCH(bool, withErrorText);
        m_service->on("GET", "/api/jobs",
                      withErrorText ? FakeResponse::json(status, q("{'error':'Từ chối <b>x</b>'}"))
                                    : FakeResponse::text(status, "<html>no</html>", "text/html"));
        // This body is empty in both variants, so createKey() is expected to give the fallback
        // message even in rows where fetchJobs() gets a server text.
        m_service->on("POST", "/api/dev/v1/keys", FakeResponse::json(status, ""));
        const QString expected =
            withErrorText ? QStringLiteral("Từ chối <b>x</b>") : QStringLiteral("Lỗi HTTP %1").arg(status);
        QCOMPARE(describe(settle(client().fetchJobs())), QStringLiteral("%1|%2").arg(status).arg(expected));
        // arg() replaces every %1 at once, so status 404 gives "404|Lỗi HTTP 404".
        QCOMPARE(describe(settle(client().createKey(QStringLiteral("k"), 60))),
                 QStringLiteral("%1|Lỗi HTTP %1").arg(status));
    }

    void sessionCookieNeverLeavesTheOrigin() {
        FakeService elsewhere;
        elsewhere.on("GET", "/api/me", FakeResponse::json(200, q("{'email':'x@y.vn'}")));
        FakeResponse away = FakeResponse::json(302, "");
        away.headers.append({QByteArray("Location"), elsewhere.baseUrl().toUtf8() + "/api/me"});
        m_service->on("GET", "/api/me", away);
        // The Location here is a bare path, so it has to be resolved against the address of the
        // request before it can be followed.
        FakeResponse near = FakeResponse::json(307, "");
        near.headers.append({QByteArray("Location"), QByteArray("/api/me2")});
        m_service->on("GET", "/api/jobs", near);
        m_service->on("GET", "/api/me2", FakeResponse::json(200, q("[{'id':7}]")));

        // Across origins: the redirect's own status ends the exchange; nothing is sent elsewhere.
        QCOMPARE(describe(settle(client(QStringLiteral("abc.d.e")).fetchMe())),
                 "302|Phản hồi không phải JSON hợp lệ");
        // Requests and connections are counted separately: merely connecting to the other server
        // without sending anything would already fail the second check.
        QCOMPARE(elsewhere.requests().size(), 0);
        QCOMPARE(elsewhere.connectionCount(), 0);
        // Within the origin a redirect is followed, cookie and all.
        QCOMPARE(describe(settle(client(QStringLiteral("abc.d.e")).fetchJobs())), "[7]"); // job 7
        QCOMPARE(m_service->requests().constLast().header("Cookie"), QByteArray("quilvo_auth=abc.d.e"));
    }

    // A body is cut short when a length was declared, the body is not compressed and fewer bytes
    // arrived: 7 of 100 is short, 7 of 7 is not. The encoding "identity" means no compression, so
    // it is treated like a missing one.
    void declaredLengthDecidesCompleteness_data() {
        QTest::addColumn<qint64>("declared"); // -1: no Content-Length
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("all there") << qint64(7) << QByteArray() << qint64(7) << false;
        QTest::newRow("short, complete JSON") << qint64(100) << QByteArray() << qint64(7) << true;
        QTest::newRow("short, identity") << qint64(100) << QByteArray("identity") << qint64(7) << true;
        QTest::newRow("no length") << qint64(-1) << QByteArray() << qint64(7) << false;
        // The length of a compressed body is that of the compressed bytes.
        QTest::newRow("gzip, smaller once inflated")
            << qint64(22) << QByteArray("gzip") << qint64(2) << false;
        // A declared length of zero with zero bytes received is a complete body.
        QTest::newRow("empty") << qint64(0) << QByteArray() << qint64(0) << false;
    }

    // Calls the check directly with numbers, because the situation it guards against cannot be
    // produced on demand over a real connection.
    void declaredLengthDecidesCompleteness() {
        // Qt 6.4 now and then finishes a cut-off reply without an error; this check catches it.
        QFETCH(qint64, declared);
        QFETCH(QByteArray, encoding);
        QFETCH(qint64, received);
        QFETCH(bool, cutShort);
        QCOMPARE(bodyCutShort(declared, encoding, received), cutShort);
    }

    void bodyShorterThanItsLengthIsNoAnswer_data() {
        QTest::addColumn<QByteArray>("raw");
        // An old-style answer that closes after a complete JSON value, short of its length.
        QTest::newRow("HTTP/1.0 close")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n[1,2,3]");
        QTest::newRow("HTTP/1.1 close") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n"
                                                      "Connection: close\r\n\r\n[1,2,3]");
    }

    // The expected code is 0 and not 200: an incomplete body counts as no answer at all, even
    // though the status line arrived.
    void bodyShorterThanItsLengthIsNoAnswer() {
        QFETCH(QByteArray, raw);
        FakeResponse response;
        response.raw = raw;
        m_service->on("GET", "/api/jobs", response);
        QCOMPARE(describe(settle(client().fetchJobs())), "0|Không kết nối được tới máy chủ");
    }

    void hostileAnswersFailLikeMalformedOnes_data() {
        QTest::addColumn<FakeResponse>("response");
        // Nested far deeper than any real answer: refused before it is parsed.
        QTest::newRow("deep nesting")
            << FakeResponse::json(200, QByteArray(50'000, '[') + QByteArray(50'000, ']'));
        // Past the size limit: plain, and once decompressed (numbers compress about 2:1, far from
        // the ratio at which Qt itself refuses a body).
        QByteArray huge = "[";
        // Reserves 1 MiB more than the size at which the loop stops, so appending does not
        // reallocate a buffer of this size over and over.
        huge.reserve(34 * 1024 * 1024);
        // Generates repeatable pseudo-random numbers; the overflow of the unsigned 32-bit n is
        // well defined and intended. The body starts "[1,527590,": after 1 comes 1103527590, whose
        // last six digits are 527590.
        for (quint32 n = 1; huge.size() < 33 * 1024 * 1024; n = n * 1103515245u + 12345u)
            huge += QByteArray::number(n % 1000000) + ',';
        // Every number was written with a comma after it, so a final 0 is needed to keep the array
        // valid. The size is then the only ground for refusal.
        huge += "0]";
        QTest::newRow("huge") << FakeResponse::json(200, huge);
        // qCompress() puts a four-byte length before the zlib data. HTTP's "deflate" expects the
        // zlib data alone, so those bytes are dropped.
        FakeResponse compressed = FakeResponse::json(200, qCompress(huge, 1).mid(4));
        compressed.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
        QTest::newRow("huge after decompression") << compressed;
        // Refused with its headers: no byte of the body needs to come (none ever does here).
        FakeResponse declared;
        declared.raw =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 40000000\r\n\r\n[";
        // The connection stays open after a single byte. A client that waited for the rest would
        // run into the time limit and report code 0 instead of the expected 200.
        declared.holdOpen = true;
        QTest::newRow("declared over the limit") << declared;
    }

    // The refusals carry status 200 and the same message as a body that is not JSON, so callers
    // need no separate case for them. ping() reports the same answers as plain false.
    void hostileAnswersFailLikeMalformedOnes() {
        QFETCH(FakeResponse, response);
        m_service->on("GET", "/api/jobs", response);
        m_service->on("GET", "/api/ping", response);
        // Time enough to send 33 MiB on a loaded machine.
        Timings patient = shortTimings();
        // Both limits are raised because the test uses both operations; with the short ones a slow
        // transfer could end as code 0 and hide the refusal being tested.
        patient.exchange = patient.ping = Millis{20'000};
        const ApiClient api(m_service->baseUrl(), std::nullopt, patient);
        QCOMPARE(describe(settle(api.fetchJobs())), "200|Phản hồi không phải JSON hợp lệ");
        QCOMPARE(*settle(api.ping()).value, false);
    }

    // Data keeps arriving, so a limit on silence alone would never run out. The limit has to cover
    // the exchange as a whole.
    void timeLimitClosesTheConnection() {
        // Headers that never end: a line every 10 ms.
        FakeResponse endless;
        endless.trickleHeadersMs = 10;
        m_service->on("GET", "/api/ping", endless);
        m_service->on("GET", "/api/jobs", endless);
        QCOMPARE(*settle(client().ping()).value, false);
        QCOMPARE(describe(settle(client().fetchJobs())), "0|Không kết nối được tới máy chủ");
        // One connection for each of the two calls: neither was retried after its limit ran out.
        QCOMPARE(m_service->connectionCount(), 2);
        // Closed at once, not left reading in the background.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->openConnections(), 0, 1000);
    }

    // The control characters sit inside the value. Whitespace at the ends is trimmed and accepted,
    // as cookieHeader_data() shows.
    void controlCharactersInTheCookieAreNeverSent_data() {
        QTest::addColumn<QString>("cookie");
        QTest::newRow("CR LF header") << QStringLiteral("abc\r\nX-Injected: yes");
        QTest::newRow("NUL") << QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
        QTest::newRow("tab inside") << QStringLiteral("ab\tc.d.e");
        // A hex escape takes in every hex digit that follows it. It ends here because of the dot;
        // a letter such as d straight after 7F would become part of the character.
        QTest::newRow("DEL") << QStringLiteral("ab\x7F.d.e");
    }

    // The cookie is dropped as a whole, not shortened at the bad character, and the request still
    // goes out as if signed out. That is why the call is expected to succeed.
    void controlCharactersInTheCookieAreNeverSent() {
        QFETCH(QString, cookie);
        m_service->on("GET", "/api/me", FakeResponse::json(200, "{}"));
        QVERIFY(settle(client(cookie).fetchMe()).ok());
        const auto request = m_service->requests().constLast();
        QVERIFY(!request.hasHeader("Cookie"));
        QVERIFY(!request.hasHeader("X-Injected"));
    }

    void timeLimitsEndingAtAnyMomentAreNoConnection() {
        // Limits that run out at every stage of an exchange: connecting, sending, waiting.
        FakeResponse silent;
        silent.neverAnswer = true;
        m_service->on("GET", "/api/ping", silent);
        for (int limit = 0; limit < 120; ++limit) {
            Timings timings = shortTimings();
            // Cycles through 0 to 7 ms, so each limit is tried 15 times in the 120 rounds and may
            // run out at a different stage each time. A limit of 0 is valid input.
            timings.ping = Millis(limit % 8);
            const ApiClient hurried(m_service->baseUrl(), std::nullopt, timings);
            // Comparing with an optional that holds false also demands that a value is there: a
            // ping that ended in an error would have none and would fail.
            QCOMPARE(settle(hurried.ping()).value, std::optional<bool>(false));
        }
    }

    // The first address is well formed but expected to have nothing listening, the second has no
    // scheme or host, and the third is a null string. Callers see the same result for all of them.
    void unreachableOrUnusableAddressIsNoConnection_data() {
        QTest::addColumn<QString>("baseUrl");
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:1");
        QTest::newRow("not an address") << QStringLiteral("not a url");
        QTest::newRow("empty") << QString();
    }

    // Covers a read, a write and a ping. The first two fail with code 0, while ping() turns the
    // same condition into false and never into an error.
    void unreachableOrUnusableAddressIsNoConnection() {
        QFETCH(QString, baseUrl);
        const ApiClient unreachable(baseUrl, std::nullopt, shortTimings());
        QCOMPARE(describe(settle(unreachable.getJson(QStringLiteral("/api/me")))),
                 "0|Không kết nối được tới máy chủ");
        QCOMPARE(describe(settle(unreachable.createKey(QString(), 60))), "0|Không kết nối được tới máy chủ");
        QCOMPARE(*settle(unreachable.ping()).value, false);
    }

    void cookieHeader_data() {
        QTest::addColumn<std::optional<QString>>("cookie");
        QTest::addColumn<QByteArray>("header"); // empty: no Cookie header at all
        QTest::newRow("none") << std::optional<QString>() << QByteArray();
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" \t ")) << QByteArray();
        // The trailing line feed does no harm because trimming comes before the check for control
        // characters: "  abc.d.e\n" is sent as quilvo_auth=abc.d.e.
        QTest::newRow("padded") << std::optional<QString>(QStringLiteral("  abc.d.e\n"))
                                << QByteArray("quilvo_auth=abc.d.e");
    }

    void cookieHeader() {
        QFETCH(std::optional<QString>, cookie);
        QFETCH(QByteArray, header);
        m_service->on("GET", "/api/me", FakeResponse::json(200, "{}"));
        QVERIFY(settle(client(cookie).fetchMe()).ok());
        const auto request = m_service->requests().constLast();
        // Presence is checked apart from the value, since comparing with an empty expected value
        // alone would not rule out a Cookie header sent with nothing in it.
        QCOMPARE(request.hasHeader("Cookie"), !header.isEmpty());
        QCOMPARE(request.header("Cookie"), header);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    // Both calls go through the same client object; with two clients, different connections would
    // prove nothing about reuse.
    void eachExchangeHasItsOwnConnection() {
        m_service->on("GET", "/api/jobs", FakeResponse::json(200, "[]"));
        const ApiClient api = client();
        QVERIFY(settle(api.fetchJobs()).ok());
        QVERIFY(settle(api.fetchJobs()).ok());
        QCOMPARE(m_service->requests().size(), 2);
        QVERIFY(m_service->requests()[0].connection != m_service->requests()[1].connection);
    }

    // Only status 200 together with the JSON boolean true in "ok" counts as alive. Neither the
    // text 'true', the number 1 nor status 201 is enough, and further members such as v are
    // ignored.
    void ping_data() {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ok true") << FakeResponse::json(200, q("{'ok':true,'v':2}")) << true;
        QTest::newRow("ok as text") << FakeResponse::json(200, q("{'ok':'true'}")) << false;
        QTest::newRow("ok as number") << FakeResponse::json(200, q("{'ok':1}")) << false;
        QTest::newRow("no ok") << FakeResponse::json(200, "{}") << false;
        QTest::newRow("array") << FakeResponse::json(200, "[true]") << false;
        QTest::newRow("201") << FakeResponse::json(201, q("{'ok':true}")) << false;
        QTest::newRow("503") << FakeResponse::json(503, q("{'ok':true}")) << false;
        QTest::newRow("not json") << FakeResponse::text(200, "ok") << false;
        QTest::newRow("late beyond limit") << late(FakeResponse::json(200, q("{'ok':true}")), 1000) << false;
    }

    // Each kind of failure comes back as the value false, so the result can be dereferenced
    // without first asking for an error.
    void ping() {
        QFETCH(FakeResponse, response);
        QFETCH(bool, expected);
        m_service->on("GET", "/api/ping", response);
        // Even a signed-in client pings without its cookie.
        QCOMPARE(*settle(client(QStringLiteral("abc.d.e")).ping()).value, expected);
        const auto request = m_service->requests().constLast();
        QVERIFY(!request.hasHeader("Cookie"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    // The operations differ in strictness. The profile, models and pricing refuse a body of the
    // wrong outer type, while jobs turns it into an empty list.
    void readOperationShapes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString badMe = "200|Phản hồi /api/me không hợp lệ";
        QTest::newRow("me object") << QByteArray("/api/me") << q("{'email':'a@b.vn'}") << "me a@b.vn";
        QTest::newRow("me array") << QByteArray("/api/me") << QByteArray("[]") << badMe;
        QTest::newRow("me text") << QByteArray("/api/me") << QByteArray("\"x\"") << badMe;
        // A model whose id has the wrong type is kept without an id; the list does not lose the
        // entry.
        QTest::newRow("models array") << QByteArray("/api/models") << q("[{'id':7},{'id':'x'}]") << "[7,-]";
        QTest::newRow("models object")
            << QByteArray("/api/models") << q("{'models':[]}") << "200|Phản hồi /api/models không hợp lệ";
        QTest::newRow("pricing object")
            << QByteArray("/api/pricing") << q("{'packs':[{}],'tiers':3}") << "packs 1, tiers 0";
        QTest::newRow("pricing array")
            << QByteArray("/api/pricing") << QByteArray("[]") << "200|Phản hồi /api/pricing không hợp lệ";
        QTest::newRow("jobs anything") << QByteArray("/api/jobs") << q("{'jobs':1}") << "[]";
        // Job ids are kept as text, so the number 2 becomes "2" and not "-" as it would for a
        // model.
        QTest::newRow("jobs array") << QByteArray("/api/jobs") << q("[{'id':'a'},{'id':2}]") << "[a,2]";
        QTest::newRow("keys array") << QByteArray("/api/dev/v1/keys") << q("{'keys':[{'id':'k1'}]}")
                                    << "[k1]";
        QTest::newRow("keys absent") << QByteArray("/api/dev/v1/keys") << QByteArray("{}") << "[]";
        // Null is treated like an absent list and gives an empty one, but a text in its place is
        // refused.
        QTest::newRow("keys null") << QByteArray("/api/dev/v1/keys") << q("{'keys':null}") << "[]";
        QTest::newRow("keys text") << QByteArray("/api/dev/v1/keys") << q("{'keys':'k1'}")
                                   << "200|Phản hồi /keys không hợp lệ";
        QTest::newRow("keys answer array")
            << QByteArray("/api/dev/v1/keys") << QByteArray("[]") << "200|Phản hồi /keys không hợp lệ";
    }

    // The path column also selects the operation, and any path not named here ends in listKeys().
    // A row for a new path needs its own branch.
    void readOperationShapes() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_service->on("GET", path, FakeResponse::json(200, body));
        const ApiClient api = client(QStringLiteral("abc.d.e"));
        QString actual;
        if (path == "/api/me")
            actual = describe(settle(api.fetchMe()));
        else if (path == "/api/models")
            actual = describe(settle(api.fetchModels()));
        else if (path == "/api/pricing")
            actual = describe(settle(api.fetchPricing()));
        else if (path == "/api/jobs")
            actual = describe(settle(api.fetchJobs()));
        else
            actual = describe(settle(api.listKeys()));
        QCOMPARE(actual, expected);
        // Exactly one request: an answer of an unexpected shape is not asked for again.
        QCOMPARE(m_service->count("GET", path), 1);
    }

    void idsStayInsideTheirPathSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("segment");
        QTest::newRow("ordinary") << QStringLiteral("job_42-a.b~c") << QByteArray("job_42-a.b~c");
        // The slashes, the question mark and the hash are escaped, so the id cannot add path
        // segments or start a query. The dots can stay because the segment is not made of dots
        // alone.
        QTest::newRow("slash and query") << QStringLiteral("1/../x?y#z") << QByteArray("1%2F..%2Fx%3Fy%23z");
        // Escaping once is not enough here, as URL handling may read %2E%2E as a step up to the
        // parent. Escaping the percent sign again turns each dot into %252E, which is no longer a
        // dot segment.
        QTest::newRow("dot dot") << QStringLiteral("..") << QByteArray("%252E%252E");
        // Non-ASCII letters are escaped byte by byte from their UTF-8 form: ệ is the three bytes
        // E1 BB 87.
        QTest::newRow("space and accent") << QStringLiteral("a bệ") << QByteArray("a%20b%E1%BB%87");
    }

    void idsStayInsideTheirPathSegment() {
        QFETCH(QString, id);
        QFETCH(QByteArray, segment);
        m_service->on("GET", "/api/jobs/" + segment + "/share",
                      FakeResponse::json(200, q("{'shareUrl':'https://q.vn/s/u'}")));
        m_service->on("DELETE", "/api/dev/v1/keys/" + segment, FakeResponse::json(204, ""));
        QCOMPARE(describe(settle(client().fetchShareLink(id))), "https://q.vn/s/u");
        QCOMPARE(describe(settle(client().deleteKey(id))), "done");
        // Compares the target as the server received it, which would also reveal a change made by
        // the URL class after the client had built the path.
        QCOMPARE(m_service->requests()[0].target, "/api/jobs/" + segment + "/share");
        QCOMPARE(m_service->requests()[1].target, "/api/dev/v1/keys/" + segment);
    }

    // The server may send the job id as a number or as text; the caller gets text in both cases.
    void createJobSendsCompactBodyAndReturnsTextId_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << q("{'jobId':42}") << "42";
        QTest::newRow("text") << q("{'jobId':'j-7'}") << "j-7";
    }

    void createJobSendsCompactBodyAndReturnsTextId() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        m_service->on("POST", "/api/dev/v1/create", FakeResponse::json(200, answer));
        // The last two arguments are quality and then seconds, both strings, so the compiler would
        // not notice a swap. The body comparison below would.
        const auto outcome =
            settle(client(QStringLiteral("abc.d.e"))
                       .createJob(QStringLiteral("https://x/a.png"), QStringLiteral("https://x/b.mp4"), 7,
                                  QStringLiteral("hd"), QStringLiteral("10")));
        QCOMPARE(describe(outcome), expected);
        const auto request = m_service->requests().constLast();
        // An exact comparison of bytes, so the order of members and the absence of spaces count as
        // well. The model id is a number but seconds stays a string, and the ratio is sent
        // although no argument supplies it.
        QCOMPARE(request.body, q("{'modelId':7,'imageUrl':'https://x/a.png','videoUrl':'https://x/b.mp4',"
                                 "'seconds':'10','quality':'hd','ratio':'9:16'}"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Cookie"), QByteArray("quilvo_auth=abc.d.e"));
    }

    void createKeyBody_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArray>("body");
        // An empty name is sent as "default", and a limit of 60 leaves rateLimit out of the body
        // altogether.
        QTest::newRow("default name, 60") << QString() << 60 << q("{'name':'default'}");
        // Any limit other than the 60 above is shown here by 120, which goes out as max for a
        // window of 60000 ms.
        QTest::newRow("named, 120") << QStringLiteral("Máy CI") << 120
                                    << q("{'name':'Máy CI','rateLimit':{'windowMs':60000,'max':120}}");
    }

    void createKeyBody() {
        QFETCH(QString, name);
        QFETCH(int, limit);
        QFETCH(QByteArray, body);
        // The answer holds both an id and a key; createKey() hands back the key, and status 201 is
        // accepted like 200.
        m_service->on("POST", "/api/dev/v1/keys", FakeResponse::json(201, q("{'id':'k1','key':'qv_x'}")));
        QCOMPARE(describe(settle(client().createKey(name, limit))), "qv_x");
        QCOMPARE(m_service->requests().constLast().body, body);
    }

    // The first column names the call to make. "plain" in an expected text marks a failure that is
    // not an ApiError and so carries no status.
    void writeOperationFailures_data() {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("expected");
        QTest::newRow("job 402 text")
            << QByteArray("job") << FakeResponse::json(402, q("{'error':'Không đủ credit'}"))
            << "402|Không đủ credit";
        // Writes do not use the special 401 message that getJson() has; an empty body gives the
        // general fallback.
        QTest::newRow("job 401 plain")
            << QByteArray("job") << FakeResponse::json(401, "") << "401|Lỗi HTTP 401";
        QTest::newRow("job id null") << QByteArray("job") << FakeResponse::json(200, q("{'jobId':null}"))
                                     << "200|Tạo job không thành công";
        // An array has no jobId, so the job counts as not created although the status was 201. The
        // message keeps that status.
        QTest::newRow("job id missing")
            << QByteArray("job") << FakeResponse::json(201, "[]") << "201|Tạo job không thành công";
        // Here a body that is not JSON fails without a status, whereas getJson() reports the same
        // problem as "200|".
        QTest::newRow("job not json") << QByteArray("job") << FakeResponse::text(200, "accepted")
                                      << "plain|Phản hồi không phải JSON hợp lệ";
        // Job creation has a limit between 500 and 1500 ms under the short timings, as this row
        // and the next show.
        QTest::newRow("job within its longer limit")
            << QByteArray("job") << late(FakeResponse::json(200, q("{'jobId':1}")), 500) << "1";
        QTest::newRow("job beyond its limit")
            << QByteArray("job") << late(FakeResponse::json(200, q("{'jobId':1}")), 1500)
            << "0|Không kết nối được tới máy chủ";
        QTest::newRow("key not object")
            << QByteArray("key") << FakeResponse::json(200, "[]") << "200|Phản hồi không hợp lệ";
        QTest::newRow("key 429 text")
            << QByteArray("key") << FakeResponse::json(429, q("{'error':'Chậm lại'}")) << "429|Chậm lại";
        QTest::newRow("key beyond limit") << QByteArray("key") << late(FakeResponse::json(200, "{}"), 1000)
                                          << "0|Không kết nối được tới máy chủ";
        QTest::newRow("delete 500") << QByteArray("delete") << FakeResponse::json(500, "oops")
                                    << "500|Lỗi HTTP 500";
        QTest::newRow("delete 204") << QByteArray("delete") << FakeResponse::json(204, "") << "done";
        // deleteKey() returns nothing from the body, yet an answer that breaks off is still not
        // taken as a confirmed deletion.
        QTest::newRow("delete cut short")
            << QByteArray("delete") << cutShort() << "0|Không kết nối được tới máy chủ";
        QTest::newRow("sign-in ok false")
            << QByteArray("signin") << FakeResponse::json(200, q("{'ok':false}"))
            << "200|Đăng nhập không thành công";
        // The cookie is perfectly good, so the row shows that "ok" must be the boolean true before
        // the cookie is considered.
        QTest::newRow("sign-in ok text")
            << QByteArray("signin") << withCookies({"quilvo_auth=abc.d.e"}, q("{'ok':'true'}"))
            << "200|Đăng nhập không thành công";
        QTest::newRow("sign-in 401 text")
            << QByteArray("signin") << FakeResponse::json(401, q("{'error':'Sai mật khẩu'}"))
            << "401|Sai mật khẩu";
        QTest::newRow("sign-in no cookie")
            << QByteArray("signin") << FakeResponse::json(200, q("{'ok':true}"))
            << "200|Máy chủ trả phiên (cookie) là httpOnly — dùng cách dán cookie";
        QTest::newRow("sign-in not json") << QByteArray("signin") << FakeResponse::text(200, "<html/>")
                                          << "plain|Phản hồi không phải JSON hợp lệ";
    }

    // All four routes get the same response and only one is called, which keeps the rows free of
    // paths. An operation name without a branch of its own falls through to signIn().
    void writeOperationFailures() {
        QFETCH(QByteArray, operation);
        QFETCH(FakeResponse, response);
        QFETCH(QString, expected);
        m_service->on("POST", "/api/dev/v1/create", response);
        m_service->on("POST", "/api/dev/v1/keys", response);
        m_service->on("DELETE", "/api/dev/v1/keys/k1", response);
        m_service->on("POST", "/api/login", response);
        const ApiClient api = client(QStringLiteral("abc.d.e"));
        QString actual;
        if (operation == "job")
            actual = describe(settle(api.createJob("i", "v", 1, QStringLiteral("hd"), QStringLiteral("5"))));
        else if (operation == "key")
            actual = describe(settle(api.createKey(QStringLiteral("k"), 60)));
        else if (operation == "delete")
            actual = describe(settle(api.deleteKey(QStringLiteral("k1"))));
        else
            actual = describe(settle(api.signIn(QStringLiteral("pw"))));
        QCOMPARE(actual, expected);
    }

    void signInCookie_data() {
        QTest::addColumn<QList<QByteArray>>("cookies");
        QTest::addColumn<QString>("expected");
        const QString badShape = "200|Phiên trả về không đúng định dạng";
        QTest::newRow("with attributes")
            << QList<QByteArray>{"quilvo_auth=s1_x.payload.sig; Path=/; HttpOnly"} << "s1_x.payload.sig";
        // Quotation marks around the whole header are removed before the cookie is looked for.
        QTest::newRow("quoted header")
            << QList<QByteArray>{"\"quilvo_auth=s1_x.payload.sig; Path=/\""} << "s1_x.payload.sig";
        // The session may be in any of the Set-Cookie headers; looking at the first alone would
        // find only lang.
        QTest::newRow("second of two headers")
            << QList<QByteArray>{"lang=vi; Path=/", "quilvo_auth=s1.pp.qq; HttpOnly"} << "s1.pp.qq";
        QTest::newRow("upper-case first part")
            << QList<QByteArray>{"quilvo_auth=S1_x.payload.sig; Path=/"} << badShape;
        QTest::newRow("two parts only") << QList<QByteArray>{"quilvo_auth=s1payload.sig"} << badShape;
        // A cookie of another name gives the message about a wrong format. The message about
        // httpOnly is reserved for an answer with no Set-Cookie header, as in
        // writeOperationFailures_data().
        QTest::newRow("other cookie only") << QList<QByteArray>{"lang=vi.v.v"} << badShape;
    }

    void signInCookie() {
        QFETCH(QList<QByteArray>, cookies);
        QFETCH(QString, expected);
        m_service->on("POST", "/api/login", withCookies(cookies));
        QCOMPARE(
            describe(settle(client(QStringLiteral("old.session.value")).signIn(QStringLiteral("mật khẩu")))),
            expected);
        const auto request = m_service->requests().constLast();
        QCOMPARE(request.body, QByteArray("{\"password\":\"mật khẩu\"}"));
        QVERIFY(!request.hasHeader("Cookie"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }

    // A valid value has exactly three parts separated by dots, a first part of 1 to 64 characters
    // and 8 to 200 characters in total.
    void sessionValueRules_data() {
        QTest::addColumn<QString>("cookieText");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("bare value") << " abc.def.ghi "
                                    << "abc.def.ghi" << true;
        // The text is split at semicolons and spaces around names and values are dropped. A piece
        // without a name, like "=x", is passed over.
        QTest::newRow("named among pieces") << "=x; a=b; quilvo_auth = v-1.ab.cd ; Path=/"
                                            << "v-1.ab.cd" << true;
        // Only the first equals sign separates name from value, so later ones remain part of the
        // value.
        QTest::newRow("value with equals") << "quilvo_auth=ab.c=.d="
                                           << "ab.c=.d=" << true;
        QTest::newRow("too short") << "a.b.cde"
                                   << "a.b.cde" << false;
        QTest::newRow("shortest") << "a.b.cdef"
                                  << "a.b.cdef" << true;
        // The prefix "a.b." has 4 characters: with 197 more the total is 201, one too many, and
        // with 196 in the next row it is exactly 200.
        QTest::newRow("too long") << "a.b." + QString(197, 'c') << "a.b." + QString(197, 'c') << false;
        QTest::newRow("longest") << "a.b." + QString(196, 'c') << "a.b." + QString(196, 'c') << true;
        QTest::newRow("first part 64") << QString(64, 'a') + ".b.c" << QString(64, 'a') + ".b.c" << true;
        QTest::newRow("first part 65") << QString(65, 'a') + ".b.c" << QString(65, 'a') + ".b.c" << false;
        // Ten characters and three parts are fine in themselves, so it is the empty first part
        // that makes this invalid.
        QTest::newRow("empty first part") << ".bbbb.cccc"
                                          << ".bbbb.cccc" << false;
        QTest::newRow("four parts") << "ab.cd.ef.gh"
                                    << "ab.cd.ef.gh" << false;
    }

    // Extraction and validation are separate steps: extraction returns even an invalid value
    // unchanged, so a caller has to run the second check itself.
    void sessionValueRules() {
        QFETCH(QString, cookieText);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(ApiClient::extractSessionValue(cookieText), value);
        QCOMPARE(ApiClient::isValidSessionValue(value), valid);
    }

    void extractErrorMessage_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected"); // "-" for none
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("not json") << "error"
                                  << "-";
        QTest::newRow("text member") << "{\"error\":\"Hết hạn\"}"
                                     << "Hết hạn";
        // An empty text is a result, unlike no text at all, which the "-" rows stand for.
        // getJson() depends on this difference when it decides whether to use a fallback message.
        QTest::newRow("empty text") << "{\"error\":\"\"}"
                                    << "";
        QTest::newRow("object member") << "{\"error\":{\"m\":1}}"
                                       << "-";
        QTest::newRow("array") << "[\"error\"]"
                               << "-";
    }

    void extractErrorMessage() {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        // value_or() makes a missing message visible as "-"; a body whose error text really was
        // "-" could not be told apart, so no row uses one.
        QCOMPARE(ApiClient::extractErrorMessage(body).value_or(QStringLiteral("-")), expected);
    }
};

// Supplies main() for this class. The .moc include after it has to stay, because a Q_OBJECT class
// declared in a .cpp file needs its generated code compiled into the same file.
QUILVO_TEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
