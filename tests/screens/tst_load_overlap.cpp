// The rules by which the loading screens' loads meet each other and a lost connection.
//
// Two loads of one screen at once: a slow one, then a fast reload. Which answer the screen ends
// up showing is its rule for overlapping loads: the tabs that show one answer keep the newer
// load's (a late older answer is dropped); the lists keep the last answer to arrive.
//
// A load that finds no connection: the list tabs tell the connectivity monitor and try again by
// themselves; the account tab and the keys page do neither.

#include "dropping_server.h"
#include "fault_drill.h"
#include "test_context.h"
#include "test_main.h"

#include <QAtomicInt>
#include <QTest>

using namespace quilvo;
using namespace quilvo::test;

Q_DECLARE_METATYPE(quilvo::test::Screen)

class TestLoadOverlap : public QObject {
    Q_OBJECT

private slots:
    void slowLoadThenFastReload_data() {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("answer"); // %1 is the marker of the answer
        QTest::addColumn<QString>("decides");   // which answer the screen keeps
        QTest::newRow("models") << Screen::models << QByteArray("/api/models")
                                << QByteArray(R"([{"id":1,"title":"%1","cost":3,"active":true}])")
                                << "newer load";
        QTest::newRow("pricing") << Screen::pricing << QByteArray("/api/pricing")
                                 << QByteArray(R"({"packs":[{"credits":%1,"vnd":1000}],"tiers":[]})")
                                 << "newer load";
        QTest::newRow("account") << Screen::account << QByteArray("/api/me")
                                 << QByteArray(R"({"name":"%1","email":"a@b.c","credits":1})")
                                 << "newer load";
        QTest::newRow("videos")
            << Screen::videos << QByteArray("/api/jobs")
            << QByteArray(
                   R"([{"id":1,"status":"done","modelTitle":"%1","createdAt":"2026-12-15T19:33:33Z"}])")
            << "last answer";
        QTest::newRow("API keys") << Screen::apiKeys << QByteArray("/api/dev/v1/keys")
                                  << QByteArray(R"({"keys":[{"id":"k","name":"%1","prefix":"qv_"}]})")
                                  << "last answer";
    }
    void slowLoadThenFastReload() {
        QFETCH(Screen, screen);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, decides);
        // Markers that are numbers, so that the pricing answer stays valid JSON.
        const QByteArray slow = "111";
        const QByteArray fast = "222";
        MonitorFixture fx;
        auto calls = std::make_shared<QAtomicInt>(0);
        fx.service.on("GET", path, [=](const RecordedRequest&) {
            const bool first = calls->fetchAndAddRelaxed(1) == 0;
            FakeResponse response = FakeResponse::json(
                200, QString::fromUtf8(answer).arg(QString::fromLatin1(first ? slow : fast)).toUtf8());
            response.delayMs = first ? 600 : 0;
            return response;
        });
        Timings timings = shortTimings();
        timings.exchange = std::chrono::seconds(5); // the slow answer is late, not lost
        ScreenUnderTest s = openScreen(screen, fx, nullptr, timings);
        QTRY_COMPARE(fx.service.count("GET", path), 1); // the slow load is on its way
        s.reload();
        QTRY_VERIFY(s.shown() && shows(s.widget, QString::fromLatin1(fast)));
        // Then the slow answer arrives.
        QTRY_COMPARE_WITH_TIMEOUT(fx.service.openConnections(), 0, 5000);
        QTest::qWait(100);
        QVERIFY(s.shown());
        const QString kept = QString::fromLatin1(decides == QLatin1String("newer load") ? fast : slow);
        const QString dropped = QString::fromLatin1(decides == QLatin1String("newer load") ? slow : fast);
        QTRY_VERIFY2(shows(s.widget, kept), qPrintable(shownTexts(s.widget).join(QLatin1Char('|'))));
        QVERIFY2(!shows(s.widget, dropped), qPrintable(shownTexts(s.widget).join(QLatin1Char('|'))));
        QCOMPARE(fx.service.count("GET", path), 2);
    }

    void lostConnection_data() {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("reportsAndRetries");
        QTest::newRow("models") << Screen::models << true;
        QTest::newRow("pricing") << Screen::pricing << true;
        QTest::newRow("videos") << Screen::videos << true;
        QTest::newRow("account") << Screen::account << false;
        QTest::newRow("API keys") << Screen::apiKeys << false;
    }
    void lostConnection() {
        QFETCH(Screen, screen);
        QFETCH(bool, reportsAndRetries);
        DroppingServer dropping;
        QVERIFY(dropping.isListening());
        MonitorFixture fx;
        Timings timings = shortTimings();
        timings.retrySchedule.fill(Millis{100});
        ScreenUnderTest s = openScreen(screen, fx, nullptr, timings, dropping.address());
        QTRY_VERIFY(s.failed());
        if (reportsAndRetries) {
            QVERIFY(!fx.monitor.online());
            // A second load by itself: one load is one or two connections.
            QTRY_VERIFY2(dropping.connections >= 3, qPrintable(QString::number(dropping.connections)));
        } else {
            QTest::qWait(400); // four times the retry delay
            QVERIFY(fx.monitor.online());
            QVERIFY2(dropping.connections <= 2, qPrintable(QString::number(dropping.connections)));
        }
    }
};

QUILVO_TEST_MAIN(TestLoadOverlap)
#include "tst_load_overlap.moc"
