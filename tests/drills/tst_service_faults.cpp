// Fault drill: everything a service or a network can do to a tab's load, against the real fake
// service. Each tab shows its error state, recovers on reload, and the UI thread never stops
// for longer than 100 ms while it copes.

#include "fake_service.h"
#include "monitor_fixture.h"
#include "platform/url_launcher.h"
#include "screens/models/models_tab.h"
#include "screens/pricing/pricing_tab.h"
#include "test_context.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

class NoLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) override { return false; }
    bool launch(const QUrl&, Mode) override { return false; }
};

QByteArray seed(const char* name) {
    QFile file(QStringLiteral(QUILVO_ANSWER_SEEDS "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The longest the event loop went without running a 5 ms heartbeat, while it was watched.
class Heartbeat {
public:
    Heartbeat() {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(5);
    }
    qint64 longestGapMs() const { return m_longest; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_longest = 0;
};

enum class Fault {
    notHttp,
    resetMidBody,
    stall,
    endlessHeaders,
    garbage,
    invalidUtf8,
    overLimit,
    compressedOverLimit,
    deepNesting,
    redirectLoop,
    redirectElsewhere
};

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestServiceFaults : public QObject {
    Q_OBJECT
    FakeService m_elsewhere; // another origin

    FakeResponse faulty(Fault fault, const QByteArray& path, const QByteArray& good) {
        FakeResponse response = FakeResponse::json(200, good);
        switch (fault) {
        case Fault::notHttp:
            response.raw = "this is not HTTP\r\n\r\n";
            break;
        case Fault::resetMidBody:
            response.closeMidBody = true;
            break;
        case Fault::stall:
            response.neverAnswer = true;
            break;
        case Fault::endlessHeaders:
            response.trickleHeadersMs = 20;
            break;
        case Fault::garbage: {
            QByteArray noise(1024 * 1024, Qt::Uninitialized);
            for (char& c : noise)
                c = char(QRandomGenerator::global()->generate());
            response = FakeResponse::text(200, noise, "application/json");
            break;
        }
        case Fault::invalidUtf8: {
            // Malformed bytes inside a text: read with replacement characters, the rest as sent.
            QByteArray body = good;
            if (body.startsWith('['))
                body.replace(QByteArray("\"title\":\""), QByteArray("\"title\":\"\xff\xfe\xc3\x28"));
            else
                body = "{\"note\":\"\xed\xa0\x80\xff\"," + body.mid(1);
            response = FakeResponse::json(200, body);
            break;
        }
        case Fault::overLimit:
            response = FakeResponse::json(200, "[" + QByteArray(33 * 1024 * 1024, ' ') + "]");
            break;
        case Fault::compressedOverLimit: {
            // zlib-wrapped deflate (qCompress without its 4-byte length) of 40 MiB of spaces.
            const QByteArray packed = qCompress("[" + QByteArray(40 * 1024 * 1024, ' ') + "]", 9).mid(4);
            response = FakeResponse::json(200, packed);
            response.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
            break;
        }
        case Fault::deepNesting:
            response = FakeResponse::json(200, QByteArray(100'000, '[') + QByteArray(100'000, ']'));
            break;
        case Fault::redirectLoop:
            response = FakeResponse::redirect(path);
            break;
        case Fault::redirectElsewhere:
            response = FakeResponse::redirect(m_elsewhere.baseUrl().toUtf8() + path);
            break;
        }
        return response;
    }

private slots:
    void initTestCase() {
        m_elsewhere.otherwise([](const RecordedRequest&) { return FakeResponse::json(200, "{}"); });
        QVERIFY(!seed("models.json").isEmpty() && !seed("pricing.json").isEmpty());
    }

    void tabsShowTheFaultAndRecover_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("pricing"); // else the models tab
        const QList<std::pair<const char*, Fault>> faults{
            {"not HTTP", Fault::notHttp},
            {"reset mid-body", Fault::resetMidBody},
            {"stall past the limit", Fault::stall},
            {"headers that never end", Fault::endlessHeaders},
            {"1 MB of garbage", Fault::garbage},
            {"invalid UTF-8", Fault::invalidUtf8},
            {"over the size limit", Fault::overLimit},
            {"expands past the limit", Fault::compressedOverLimit},
            {"deep nesting", Fault::deepNesting},
            {"redirect loop", Fault::redirectLoop},
            {"redirect to another origin", Fault::redirectElsewhere},
        };
        for (const auto& [name, fault] : faults) {
            QTest::addRow("models: %s", name) << fault << false;
            QTest::addRow("pricing: %s", name) << fault << true;
        }
    }

    void tabsShowTheFaultAndRecover() {
        QFETCH(Fault, fault);
        QFETCH(bool, pricing);
        MonitorFixture fx;
        NoLauncher launcher;
        const QByteArray path = pricing ? "/api/pricing" : "/api/models";
        const QByteArray good = seed(pricing ? "pricing.json" : "models.json");
        fx.service.on("GET", path, faulty(fault, path, good));
        m_elsewhere.clearRequests();

        std::unique_ptr<ServiceLoadPage> tab;
        Heartbeat heartbeat;
        if (pricing)
            tab = std::make_unique<PricingTab>(fx.monitor, shortTimings(), &launcher, fx.service.baseUrl(),
                                               QStringLiteral("tok.en"));
        else
            tab = std::make_unique<ModelsTab>(fx.monitor, shortTimings(), fx.service.baseUrl(),
                                              QStringLiteral("tok.en"));
        tab->resize(1180, 760);
        tab->show();
        // Malformed text is still an answer; everything else is a failed load.
        const ServiceLoadPage::Stage expected =
            fault == Fault::invalidUtf8 ? ServiceLoadPage::Stage::shown : ServiceLoadPage::Stage::failed;
        QTRY_COMPARE_WITH_TIMEOUT(tab->stage(), expected, 5000);
        QCOMPARE(bool(tab->findChild<QWidget*>(QStringLiteral("loadError"))), fault != Fault::invalidUtf8);
        QVERIFY2(heartbeat.longestGapMs() < 100,
                 qPrintable(QStringLiteral("the UI thread stopped for %1 ms").arg(heartbeat.longestGapMs())));
        // The session cookie never went to the other origin.
        for (const RecordedRequest& request : m_elsewhere.requests())
            QVERIFY(!request.hasHeader("Cookie"));

        fx.service.on("GET", path, FakeResponse::json(200, good));
        tab->manualReload();
        QTRY_COMPARE_WITH_TIMEOUT(tab->stage(), ServiceLoadPage::Stage::shown, 5000);
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("loadError")));
        tab.reset();
    }
};

QTEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
