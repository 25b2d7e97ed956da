/*
 * Drives fetchOutsideStart against two FakeService instances and checks how much of an answer is
 * kept, which redirects are followed and when a fetch gives up; isFetchableAddress is checked on
 * plain texts. A fetch test registers its answers with on(), builds the request with ask(), waits
 * in settle() and then examines the returned OutsideStart, in some tests along with the requests
 * the services recorded. The services are members shared by the tests, so init() has to drop
 * recorded requests before each run. A failed fetch still returns a value: answered is false and
 * failure holds the reason as text.
 */
#include "async.h"
#include "fake_service.h"
#include "file_bytes.h"
#include "service/outside_fetch.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

// Only these three members are set; the time limit and the abandoning object keep the defaults of
// OutsideRequest unless a test sets them afterwards.
OutsideRequest ask(const QUrl& address, qint64 limit, bool fromStart) {
    OutsideRequest request;
    request.address = address;
    request.limit = limit;
    request.fromStart = fromStart;
    return request;
}

} // namespace

class TestOutsideFetch : public QObject {
    Q_OBJECT
    FakeService m_site;
    FakeService m_other; // another origin, for redirects that leave the first
    // Random content makes a wrong offset or a repeated piece visible in a comparison, which a
    // uniform fill would hide. The size is chosen against the limits in readsAtMostTheLimit_data:
    // some lie below it, one equals it and one lies above.
    const QByteArray m_bytes = randomBytes(300'000);

    QUrl url(const FakeService& site, const QByteArray& path) const {
        return QUrl(site.baseUrl() + QString::fromLatin1(path));
    }

private slots:
    // Qt Test calls init() before each test function and again before each data row. Without it
    // the redirect test would count the requests of earlier rows: five from the first and six from
    // the second would give 11.
    void init() {
        m_site.clearRequests();
        m_other.clearRequests();
    }

    void whatIsFetched_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fetchable");
        QTest::newRow("https") << "https://cdn.example.com/anh.png" << true;
        QTest::newRow("http, spaces around") << "  http://example.com/mau.mp4 " << true;
        // A missing scheme is not guessed, even where the rest looks like an address.
        QTest::newRow("no scheme") << "example.com/anh.png" << false;
        QTest::newRow("ftp") << "ftp://example.com/anh.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // The third slash already starts the path, so the host is empty although the scheme is
        // accepted.
        QTest::newRow("no host") << "https:///anh.png" << false;
        QTest::newRow("words") << "ảnh của tôi" << false;
        QTest::newRow("empty") << "" << false;
    }

    void whatIsFetched() {
        QFETCH(QString, text);
        QFETCH(bool, fetchable);
        QCOMPARE(isFetchableAddress(text), fetchable);
    }

    // What comes back for the limits, with and without a range asked for.
    void readsAtMostTheLimit_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<bool>("serveRanges");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<bool>("whole");
        QTest::newRow("a picture within the limit")
            << qint64(1'000'000) << false << false << qint64(300'000) << true;
        // The boundary case: reaching the limit is not the same as being cut, so an answer of
        // exactly 300,000 bytes still counts as whole.
        QTest::newRow("exactly the limit") << qint64(300'000) << false << false << qint64(300'000) << true;
        QTest::newRow("a picture over the limit")
            << qint64(100'000) << false << false << qint64(100'000) << false;
        // Here whole refers to the answer, not to the video: the service sends just the 64,000
        // bytes asked for and they are read to their end. In the next row the service sends all
        // 300,000, so the same 64,000 kept bytes are a cut answer.
        QTest::newRow("a video's start, as a range")
            << qint64(64'000) << true << true << qint64(64'000) << true;
        QTest::newRow("a video's start, range ignored")
            << qint64(64'000) << true << false << qint64(64'000) << false;
    }

    void readsAtMostTheLimit() {
        QFETCH(qint64, limit);
        QFETCH(bool, fromStart);
        QFETCH(bool, serveRanges);
        QFETCH(qint64, kept);
        QFETCH(bool, whole);
        // The handler captures the locals of this function by reference, so it may run only while
        // the function is active; settle() waits for the fetch before they go away.
        m_site.on("GET", "/thing", [&](const RecordedRequest& request) {
            FakeResponse response = serveRanges ? FakeResponse::byteRange(m_bytes, "\"e\"", request)
                                                : FakeResponse::file(m_bytes);
            // The type is replaced by one with capitals and a parameter. The expected "image/png"
            // below then shows that the fetch lowercases it and drops everything from the
            // semicolon on.
            for (auto& [name, value] : response.headers)
                if (name.toLower() == "content-type")
                    value = "Image/PNG; charset=binary";
            return response;
        });
        const OutsideStart start =
            settle(fetchOutsideStart(ask(url(m_site, "/thing"), limit, fromStart))).value.value();
        QVERIFY(start.answered);
        QCOMPARE(start.status, serveRanges ? 206 : 200);
        QCOMPARE(start.contentType, QByteArray("image/png"));
        QCOMPARE(start.bytes, m_bytes.left(kept));
        QCOMPARE(start.whole, whole);
        // Both ends of a byte range are inclusive, so a limit of 64,000 asks for bytes=0-63999.
        // Without fromStart no Range header may be sent, which header() reports as an empty value.
        const QByteArray range = m_site.requests().last().header("Range");
        QCOMPARE(range, fromStart ? "bytes=0-" + QByteArray::number(limit - 1) : QByteArray());
    }

    // Redirects: followed to another origin, at most five, never with a cookie; a bad one ends it.
    void followsRedirectsWithoutCookies_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<QByteArray>("last"); // where the last redirect points
        QTest::addColumn<QString>("failure");
        QTest::newRow("five, the last to another origin") << 5 << QByteArray("other") << QString();
        // Six redirects run from /hop0 to /hop5. The sixth answer is still received, but its
        // target must not be requested.
        QTest::newRow("six") << 6 << QByteArray("other") << QStringLiteral("quá 5 lần chuyển hướng");
        QTest::newRow("to ftp") << 1 << QByteArray("ftp://127.0.0.1/x")
                                << QStringLiteral("chuyển hướng tới địa chỉ không an toàn");
    }

    void followsRedirectsWithoutCookies() {
        QFETCH(int, hops);
        QFETCH(QByteArray, last);
        QFETCH(QString, failure);
        for (int i = 0; i < hops; ++i) {
            // "other" in the data stands for the picture's address on m_other; any other text is
            // used as the redirect target as it stands.
            const QByteArray next = i + 1 < hops
                                        ? "/hop" + QByteArray::number(i + 1)
                                        : (last == "other" ? url(m_other, "/anh.png").toEncoded() : last);
            // Each hop sets a cookie for the whole site, so a client that kept cookies would send
            // one back at the next hop and fail the check at the end.
            FakeResponse redirect = FakeResponse::redirect(next);
            redirect.headers.append(
                {QByteArray("Set-Cookie"), "track=" + QByteArray::number(i) + "; Path=/"});
            m_site.on("GET", "/hop" + QByteArray::number(i), redirect);
        }
        FakeResponse picture = FakeResponse::file(m_bytes);
        picture.headers.append({QByteArray("Set-Cookie"), QByteArray("track=final; Path=/")});
        m_other.on("GET", "/anh.png", picture);

        const OutsideStart start =
            settle(fetchOutsideStart(ask(url(m_site, "/hop0"), 1'000'000, false))).value.value();
        QCOMPARE(start.failure, failure);
        QCOMPARE(start.answered, failure.isEmpty());
        if (failure.isEmpty())
            QCOMPARE(start.bytes, m_bytes);
        // With a limit of five, six hops give min(6, 5 + 1) = 6 requests: the first address plus
        // five followed redirects. Five hops give 5, with the picture itself requested from
        // m_other, and the refused ftp target gives 1.
        QCOMPARE(m_site.requests().size(), std::min(hops, outsideRedirectLimit + 1));
        for (const RecordedRequest& request : m_site.requests() + m_other.requests())
            QVERIFY2(!request.hasHeader("Cookie"), request.target.constData());
    }

    void anAbandonedFetchEndsAtOnce() {
        FakeResponse silent;
        silent.neverAnswer = true;
        m_site.on("GET", "/silent.mp4", silent);
        auto owner = std::make_unique<QObject>();
        OutsideRequest request = ask(url(m_site, "/silent.mp4"), 1'000'000, true);
        request.timeLimit = 30s;
        // The request holds a plain pointer and ownership stays with the unique_ptr; destroying
        // the object is the signal that ends the fetch.
        request.abandonWith = owner.get();
        // The timer fires while settle() is waiting, so the owner disappears in the middle of the
        // request.
        QTimer::singleShot(100ms, [&owner] { owner.reset(); });
        QElapsedTimer clock;
        clock.start();
        const OutsideStart start = settle(fetchOutsideStart(request)).value.value();
        QVERIFY(!start.answered);
        QCOMPARE(start.failure, QStringLiteral("đã bỏ"));
        // The bound lies far above the 100 ms until the owner goes and far below the 30 s limit,
        // so a slow machine passes but a fetch that waited for its time limit does not.
        QVERIFY2(clock.elapsed() < 10'000, "waited for the time limit");
    }

    // No owner is involved here, so the time limit alone has to end the fetch, with a failure text
    // different from that of an abandoned one.
    void aSilentSiteEndsAtTheTimeLimit() {
        FakeResponse silent;
        silent.neverAnswer = true;
        m_site.on("GET", "/silent.png", silent);
        OutsideRequest request = ask(url(m_site, "/silent.png"), 1'000'000, false);
        request.timeLimit = 200ms;
        const OutsideStart start = settle(fetchOutsideStart(request)).value.value();
        QVERIFY(!start.answered);
        QCOMPARE(start.failure, QStringLiteral("quá thời gian chờ"));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestOutsideFetch)
#include "tst_outside_fetch.moc"
