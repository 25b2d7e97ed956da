// Fault drill: everything a service or a network can do to a screen's load, against the real
// fake service. Each screen (models, pricing, videos, account, API keys) shows its error state,
// recovers on reload, and the UI thread never stops for longer than 100 ms while it copes. The
// two exchanges a user starts (signing in, creating a video) do the same: the error shows, what
// was typed stays, and the next attempt goes through.

#include "fake_service.h"
#include "monitor_fixture.h"
#include "platform/platform_services.h"
#include "platform/url_launcher.h"
#include "screens/account/account_tab.h"
#include "screens/api_keys/api_keys_page.h"
#include "screens/create_video/create_video_dialog.h"
#include "screens/models/models_tab.h"
#include "screens/pricing/pricing_tab.h"
#include "screens/signin/sign_in_screen.h"
#include "screens/videos/videos_tab.h"
#include "service/settings_store.h"
#include "test_context.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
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

// The UI thread never stopped for a tenth of a second while `heartbeat` watched it.
#define QVERIFY_UI_THREAD_KEPT_GOING(heartbeat)                                                              \
    QVERIFY2((heartbeat).longestGapMs() < 100,                                                               \
             qPrintable(QStringLiteral("the UI thread stopped for %1 ms").arg((heartbeat).longestGapMs())))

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

enum class Screen { models, pricing, videos, account, apiKeys };

// One screen as the drill sees it: what it loads, and how it tells and retries a failed load.
struct ScreenUnderTest {
    std::unique_ptr<QWidget> widget;
    std::function<bool()> failed;
    std::function<bool()> shown;
    std::function<void()> reload;
};

ScreenUnderTest open(Screen screen, MonitorFixture& fx, UrlLauncher* launcher,
                     const Timings& timings = shortTimings()) {
    const QString base = fx.service.baseUrl();
    const QString cookie = QStringLiteral("tok.en");
    ScreenUnderTest s;
    switch (screen) {
    case Screen::models:
    case Screen::pricing: {
        std::unique_ptr<ServiceLoadPage> page;
        if (screen == Screen::models)
            page = std::make_unique<ModelsTab>(fx.monitor, timings, base, cookie);
        else
            page = std::make_unique<PricingTab>(fx.monitor, timings, launcher, base, cookie);
        ServiceLoadPage* raw = page.get();
        s.failed = [raw] { return raw->stage() == ServiceLoadPage::Stage::failed; };
        s.shown = [raw] { return raw->stage() == ServiceLoadPage::Stage::shown; };
        s.reload = [raw] { raw->manualReload(); };
        s.widget = std::move(page);
        break;
    }
    case Screen::videos: {
        auto tab = std::make_unique<VideosTab>(fx.monitor, timings, PlatformServices{}, base, cookie);
        VideosTab* raw = tab.get();
        s.failed = [raw] { return raw->view() == VideosTab::View::error; };
        s.shown = [raw] { return raw->view() == VideosTab::View::list; };
        s.reload = [raw] { raw->reload(); };
        s.widget = std::move(tab);
        break;
    }
    case Screen::account: {
        auto tab = std::make_unique<AccountTab>(
            timings, launcher, base, cookie, QStringLiteral("https://quilvo.example"), [] {}, [] {});
        AccountTab* raw = tab.get();
        s.failed = [raw] { return raw->view() == AccountTab::View::error; };
        s.shown = [raw] { return raw->view() == AccountTab::View::profile; };
        s.reload = [raw] { raw->retry(); };
        s.widget = std::move(tab);
        break;
    }
    case Screen::apiKeys: {
        auto page = std::make_unique<ApiKeysPage>(base, cookie, timings);
        ApiKeysPage* raw = page.get();
        s.failed = [raw] { return raw->listState() == ApiKeysPage::ListState::error; };
        s.shown = [raw] { return raw->listState() == ApiKeysPage::ListState::rows; };
        s.reload = [raw] { raw->reload(); };
        s.widget = std::move(page);
        break;
    }
    }
    // Shown at the window's size, as in the program.
    s.widget->resize(1180, 760);
    s.widget->show();
    return s;
}

struct ScreenRoute {
    const char* name;
    Screen screen;
    QByteArray path;
    const char* seedFile;
};

const QList<ScreenRoute> screens{
    {"models", Screen::models, "/api/models", "models.json"},
    {"pricing", Screen::pricing, "/api/pricing", "pricing.json"},
    {"videos", Screen::videos, "/api/jobs", "jobs.json"},
    {"account", Screen::account, "/api/me", "me.json"},
    {"API keys", Screen::apiKeys, "/api/dev/v1/keys", "dev_v1_keys.json"},
};

const QList<std::pair<const char*, Fault>> allFaults{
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

enum class Exchange { signIn, createVideo };

struct ExchangeRoute {
    const char* name;
    Exchange exchange;
    QByteArray path;
};

const QList<ExchangeRoute> exchanges{
    {"sign-in", Exchange::signIn, "/api/login"},
    {"create video", Exchange::createVideo, "/api/dev/v1/create"},
};

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(ScreenRoute)
Q_DECLARE_METATYPE(ExchangeRoute)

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
                body.replace(QByteArray("\":\""), QByteArray("\":\"\xff\xfe\xc3\x28"));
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
            // Packed once: compressing 40 MiB costs more than the whole case.
            static const QByteArray packed =
                qCompress("[" + QByteArray(40 * 1024 * 1024, ' ') + "]", 9).mid(4);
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
        for (const ScreenRoute& route : screens)
            QVERIFY2(!seed(route.seedFile).isEmpty(), route.seedFile);
    }

    void screensShowTheFaultAndRecover_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<ScreenRoute>("route");
        for (const ScreenRoute& route : screens)
            for (const auto& [name, fault] : allFaults)
                QTest::addRow("%s: %s", route.name, name) << fault << route;
    }

    void screensShowTheFaultAndRecover() {
        QFETCH(Fault, fault);
        QFETCH(ScreenRoute, route);
        MonitorFixture fx;
        NoLauncher launcher;
        const QByteArray good = seed(route.seedFile);
        fx.service.on("GET", route.path, faulty(fault, route.path, good));
        m_elsewhere.clearRequests();

        Heartbeat heartbeat;
        ScreenUnderTest screen = open(route.screen, fx, &launcher);
        // Malformed text is still an answer; everything else is a failed load.
        if (fault == Fault::invalidUtf8)
            QTRY_VERIFY_WITH_TIMEOUT(screen.shown(), 5000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(screen.failed(), 5000);
        QVERIFY_UI_THREAD_KEPT_GOING(heartbeat);
        // The session cookie never went to the other origin.
        for (const RecordedRequest& request : m_elsewhere.requests())
            QVERIFY(!request.hasHeader("Cookie"));

        fx.service.on("GET", route.path, FakeResponse::json(200, good));
        screen.reload();
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown(), 5000);
        screen.widget.reset();
    }

    void listsRetryByThemselvesUntilTheServiceAnswers_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<ScreenRoute>("route");
        // The faults that leave no answer: each counts as a lost connection.
        const QList<std::pair<const char*, Fault>> lost{
            {"not HTTP", Fault::notHttp},
            {"reset mid-body", Fault::resetMidBody},
            {"stall past the limit", Fault::stall},
            {"headers that never end", Fault::endlessHeaders},
        };
        for (const ScreenRoute& route : screens)
            if (route.screen == Screen::models || route.screen == Screen::pricing ||
                route.screen == Screen::videos)
                for (const auto& [name, fault] : lost)
                    QTest::addRow("%s: %s", route.name, name) << fault << route;
    }

    // The list screens retry a lost connection on their own schedule: nobody presses anything,
    // and the list shows once the service answers again.
    void listsRetryByThemselvesUntilTheServiceAnswers() {
        QFETCH(Fault, fault);
        QFETCH(ScreenRoute, route);
        MonitorFixture fx;
        NoLauncher launcher;
        const QByteArray good = seed(route.seedFile);
        const FakeResponse broken = faulty(fault, route.path, good);
        int served = 0;
        fx.service.on("GET", route.path, [&served, broken, good](const RecordedRequest&) {
            return ++served <= 2 ? broken : FakeResponse::json(200, good);
        });
        Timings timings = shortTimings();
        timings.retrySchedule = {20ms, 20ms, 20ms, 20ms, 20ms};

        Heartbeat heartbeat;
        ScreenUnderTest screen = open(route.screen, fx, &launcher, timings);
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown(), 10000);
        QCOMPARE(served, 3); // two lost, then the answer
        QVERIFY(fx.monitor.online());
        QVERIFY_UI_THREAD_KEPT_GOING(heartbeat);
        screen.widget.reset();
    }

    void exchangesShowTheFaultAndRecover_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<ExchangeRoute>("route");
        for (const ExchangeRoute& route : exchanges)
            for (const auto& [name, fault] : allFaults)
                QTest::addRow("%s: %s", route.name, name) << fault << route;
    }

    void exchangesShowTheFaultAndRecover() {
        QFETCH(Fault, fault);
        QFETCH(ExchangeRoute, route);
        FakeService service;
        m_elsewhere.clearRequests();
        QTemporaryDir home;
        SettingsStore settings(home.filePath(QStringLiteral("quilvo_preferences.json")), QString());
        NoLauncher launcher;
        const QString typed = route.exchange == Exchange::signIn ? QStringLiteral("mật khẩu")
                                                                 : QStringLiteral("https://x/anh.png");
        QStringList signedIn;

        // The good answer, and a user who starts the exchange the way the screen offers it.
        FakeResponse good = FakeResponse::json(200, "{\"jobId\":\"j-1\"}");
        std::unique_ptr<QWidget> widget;
        std::function<void()> start;
        std::function<bool()> busy, succeeded;
        std::function<QString()> error, kept;
        if (route.exchange == Exchange::signIn) {
            good = FakeResponse::json(200, "{\"ok\":true}");
            good.headers.append(
                {QByteArray("Set-Cookie"), QByteArray("quilvo_auth=abc.def.ghi; Path=/; HttpOnly")});
            service.on("GET", "/api/me",
                       FakeResponse::json(200, "{\"email\":\"lan@quilvo.vn\",\"credits\":1}"));
            auto screen = std::make_unique<SignInScreen>(
                settings, shortTimings(), &launcher, service.baseUrl(),
                QStringLiteral("https://quilvo.example"),
                [&signedIn](const QString& value) { signedIn << value; }, [] {});
            SignInScreen* raw = screen.get();
            auto* password = raw->findChild<QLineEdit*>(QStringLiteral("password"));
            start = [raw, password, typed] {
                password->setText(typed);
                raw->submit();
            };
            busy = [raw] { return raw->busy(); };
            error = [raw] { return raw->error(); };
            kept = [password] { return password->text(); };
            succeeded = [&signedIn] { return !signedIn.isEmpty(); };
            widget = std::move(screen);
        } else {
            ModelRecord model;
            model.id = 7;
            model.title = QStringLiteral("Nhảy");
            auto dialog = std::make_unique<CreateVideoDialog>(model, service.baseUrl(),
                                                              QStringLiteral("tok.en"), shortTimings());
            CreateVideoDialog* raw = dialog.get();
            auto* photo = raw->findChild<QLineEdit*>(QStringLiteral("photoUrl"));
            auto* video = raw->findChild<QLineEdit*>(QStringLiteral("videoUrl"));
            auto* accepted = new QSignalSpy(raw, &QDialog::accepted);
            accepted->setParent(raw);
            start = [raw, photo, video, typed] {
                photo->setText(typed);
                video->setText(QStringLiteral("https://x/mau.mp4"));
                raw->findChild<QPushButton*>(QStringLiteral("createButton"))->click();
            };
            busy = [raw] { return raw->busy(); };
            error = [raw] { return raw->error(); };
            kept = [photo] { return photo->text(); };
            succeeded = [accepted] { return !accepted->isEmpty(); };
            widget = std::move(dialog);
        }
        // The fault in place of the good answer, with the good answer's headers (the session
        // cookie), so that it is the fault that decides.
        FakeResponse answer = faulty(fault, route.path, good.body);
        answer.headers += good.headers;
        service.on("POST", route.path, answer);
        widget->resize(1180, 760);
        widget->show();

        Heartbeat heartbeat;
        start();
        if (fault == Fault::invalidUtf8) {
            // Malformed text is still an answer, and this one says yes.
            QTRY_VERIFY_WITH_TIMEOUT(succeeded(), 5000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!busy() && !error().isEmpty(), 10000);
            QVERIFY(!succeeded());
            QCOMPARE(kept(), typed); // nothing the user typed is lost
        }
        QVERIFY_UI_THREAD_KEPT_GOING(heartbeat);
        for (const RecordedRequest& request : m_elsewhere.requests())
            QVERIFY(!request.hasHeader("Cookie"));
        if (fault == Fault::invalidUtf8)
            return;

        service.on("POST", route.path, good);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(succeeded(), 5000);
        QVERIFY(error().isEmpty());
    }
};

QTEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
