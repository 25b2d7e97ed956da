// Fault drill: everything a service or a network can do to a screen's load, against the real
// fake service (on a thread of its own, so that only the program's work is on the watched UI
// thread). Each screen (models, pricing, videos, account, API keys) shows its error state,
// recovers on "Thử lại" (or a reload where it has none), and the UI thread never freezes while it copes. The
// two exchanges a user starts (signing in, creating a video) do the same: the error shows, what was typed
// stays, and the next attempt goes through.

#include "core/tls_preparation.h"
#include "fake_service.h"
#include "fault_drill.h"
#include "heartbeat.h"
#include "monitor_fixture.h"
#include "platform/platform_services.h"
#include "platform/url_launcher.h"
#include "screens/create_video/create_video_dialog.h"
#include "screens/signin/sign_in_screen.h"
#include "service/connectivity_monitor.h"
#include "service/session.h"
#include "service/settings_store.h"
#include "service_thread.h"
#include "test_context.h"
#include "test_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

// The UI thread never stopped for half a second (what a user calls frozen) while `heartbeat`
// watched it. How short the stops are is measured by bench_service_faults, not asserted here.
#define QVERIFY_UI_THREAD_KEPT_GOING(heartbeat)                                                              \
    QVERIFY2((heartbeat).longestGapMs() < 500,                                                               \
             qPrintable(QStringLiteral("the UI thread stopped for %1 ms").arg((heartbeat).longestGapMs())))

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
        return faultyResponse(fault, path, good, m_elsewhere.baseUrl());
    }

private slots:
    void initTestCase() {
        // As the program does from its start: the first encrypted preview would otherwise start
        // TLS on the window's thread.
        const QFuture<void> tls = prepareTls();
        QTRY_VERIFY_WITH_TIMEOUT(tls.isFinished(), 30000);
        m_elsewhere.otherwise([](const RecordedRequest&) { return FakeResponse::json(200, "{}"); });
        for (const ScreenRoute& route : loadingScreens)
            QVERIFY2(!answerSeed(route.seedFile).isEmpty(), route.seedFile);
    }

    void screensShowTheFaultAndRecover_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<ScreenRoute>("route");
        for (const ScreenRoute& route : loadingScreens)
            for (const auto& [name, fault] : allFaults)
                QTest::addRow("%s: %s", route.name, name) << fault << route;
    }

    void screensShowTheFaultAndRecover() {
        QFETCH(Fault, fault);
        QFETCH(ScreenRoute, route);
        MonitorFixture fx(MonitorFixture::ServiceOn::ownThread);
        FakeLauncher launcher;
        launcher.allowed = false; // a machine that cannot open any address
        const QByteArray good = answerSeed(route.seedFile);
        fx.service.on("GET", route.path, faulty(fault, route.path, good));
        m_elsewhere.clearRequests();

        Heartbeat heartbeat;
        ScreenUnderTest screen = openScreen(route.screen, fx, &launcher, shortTimings());
        // Malformed text is still an answer; everything else is a failed load.
        if (fault == Fault::invalidUtf8)
            QTRY_VERIFY_WITH_TIMEOUT(screen.shown(), 5000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(screen.failed(), 5000);
        QVERIFY_UI_THREAD_KEPT_GOING(heartbeat);
        // The session cookie never went to the other origin.
        for (const RecordedRequest& request : m_elsewhere.requests())
            QVERIFY(!request.hasHeader("Cookie"));
        if (fault == Fault::serverError) {
            // The service's own words, and the service counts as there: nothing retries by itself.
            QTRY_VERIFY2(shows(screen.widget, serverErrorText),
                         qPrintable(shownTexts(screen.widget).join(QLatin1Char('|'))));
            QVERIFY(fx.monitor.online());
        }

        // "Thử lại" where the screen offers it (the keys page reloads by a pull).
        fx.service.on("GET", route.path, FakeResponse::json(200, good));
        if (QPushButton* retry = retryButton(screen.widget); retry && screen.failed())
            retry->click();
        else
            screen.reload();
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown(), 5000);
        screen.window.reset();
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
        for (const ScreenRoute& route : loadingScreens)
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
        MonitorFixture fx(MonitorFixture::ServiceOn::ownThread);
        FakeLauncher launcher;
        launcher.allowed = false; // a machine that cannot open any address
        const QByteArray good = answerSeed(route.seedFile);
        const FakeResponse broken = faulty(fault, route.path, good);
        std::atomic<int> served = 0; // counted on the service's thread
        fx.service.on("GET", route.path, [&served, broken, good](const RecordedRequest&) {
            return ++served <= 2 ? broken : FakeResponse::json(200, good);
        });
        Timings timings = shortTimings();
        timings.retrySchedule = {20ms, 20ms, 20ms, 20ms, 20ms};

        Heartbeat heartbeat;
        ScreenUnderTest screen = openScreen(route.screen, fx, &launcher, timings);
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown(), 10000);
        // Two lost, then the answer. (Qt itself sends a request again, once, when the connection
        // closes before any of its answer was read, as a busy machine may see it.)
        QVERIFY2(served.load() >= 3, qPrintable(QString::number(served.load())));
        QVERIFY(fx.monitor.online());
        QVERIFY_UI_THREAD_KEPT_GOING(heartbeat);
        screen.window.reset();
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
        ServiceThread serviceThread;
        FakeService& service = serviceThread.service();
        m_elsewhere.clearRequests();
        QTemporaryDir home;
        SettingsStore settings(home.filePath(QStringLiteral("quilvo_preferences.json")), QString());
        ConnectivityMonitor monitor(settings, shortTimings(), nullptr);
        Session session(monitor, shortTimings(), service.baseUrl(), QStringLiteral("tok.en"));
        FakeLauncher launcher;
        launcher.allowed = false; // a machine that cannot open any address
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
            auto screen =
                std::make_unique<SignInScreen>(settings, shortTimings(), &launcher, service.baseUrl(),
                                               QStringLiteral("https://quilvo.example"));
            SignInScreen* raw = screen.get();
            connect(raw, &SignInScreen::signedIn, raw,
                    [&signedIn](const QString& value) { signedIn << value; });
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
            auto dialog = std::make_unique<CreateVideoDialog>(model, session);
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

QUILVO_TEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
