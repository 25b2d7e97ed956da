/*
 * Runs StartupGate against a fake service and a settings file in a temporary folder, and checks
 * the stage it reaches. A failed ping leads to the offline screen. Otherwise the stored cookie,
 * the answers of /api/me, the presence of the engine and the skip flag choose between home,
 * sign-in and engine setup. Tests prepare the answers and settings before building a context and a
 * gate on it; the check is then started by settle(gate.runStartupCheck()), by a first show() or by
 * the retry button. Later tests call the gate's handlers directly to follow the cookie and the
 * session across screens.
 */
#include "announcements.h"
#include "async.h"
#include "core/json.h"
#include "fake_service.h"
#include "service/job_feed.h"
#include "service/session.h"
#include "shell/app_context.h"
#include "shell/startup_gate.h"
#include "test_context.h"
#include "test_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace quilvo;
using namespace std::chrono_literals;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::settle;
using quilvo::test::shortTimings;
using quilvo::test::writeFile;

// Needed for AppStage to be used as a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(AppStage)

class TestStartupGate : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
    quilvo::test::CountingFeedback m_feedback;

    QString settingsPath() const { return m_dir->filePath(QStringLiteral("quilvo_preferences.json")); }

    // Writes the file as an earlier run would have left it. An argument of nullopt leaves its key
    // out altogether, which is not the same as storing an empty cookie or false.
    void writeSettings(const std::optional<QString>& cookie, std::optional<bool> skip) {
        Json settings{{"quilvo.quilvo_base_url", m_service->baseUrl().toStdString()}};
        if (cookie)
            settings["quilvo.quilvo_cookie_value"] = cookie->toStdString();
        if (skip)
            settings["quilvo.quilvo_engine_skip"] = *skip;
        QVERIFY(writeFile(settingsPath(), QByteArray::fromStdString(settings.dump())));
    }

    // Both paths lie in the temporary folder. The build settings keep their defaults, so the fake
    // service's address reaches the gate only through writeSettings(), which the tests call first.
    std::unique_ptr<AppContext> makeContext() {
        return std::make_unique<AppContext>(PlatformServices{&m_feedback}, shortTimings(), BuildSettings{},
                                            settingsPath(), m_dir->filePath(QStringLiteral("program")));
    }

    // A context whose service refuses the ping, signed out.
    std::unique_ptr<AppContext> offlineContext() {
        m_service->on("GET", "/api/ping", FakeResponse::json(503, "{}"));
        writeSettings(std::nullopt, std::nullopt);
        return makeContext();
    }

    // Runs one check; gives the offline screen's retry button, or null when the gate is elsewhere.
    static QPushButton* checkUntilOffline(StartupGate& gate) {
        // Null covers a check that failed as well as one that ended on another stage, so callers
        // must test the result before using it.
        if (!settle(gate.runStartupCheck()).ok() || gate.stage() != AppStage::offline)
            return nullptr;
        return gate.currentScreen()->findChild<QPushButton*>(QStringLiteral("retryButton"));
    }

    // Writing the main model file is enough for the engine to count as installed. It has to be
    // there before the first query, because the answer is cached.
    void installEngine(const AppContext& context) { QVERIFY(writeFile(context.engine.mainModelFile())); }

private slots:
    // There is no cleanup(): the service and folder of one test last until the next init()
    // replaces them. Contexts and gates are local to the tests, so they are gone by then.
    void init() {
        m_service = std::make_unique<FakeService>();
        m_dir = std::make_unique<QTemporaryDir>();
    }

    // Each row gives the starting state and the answers of /api/me in the order they are served,
    // then the stage, the number of those requests and whether the cookie is still stored. The
    // request count tells apart paths that end on the same stage.
    void decisionTable_data() {
        QTest::addColumn<bool>("pingOk");
        QTest::addColumn<bool>("engineInstalled");
        QTest::addColumn<QString>("cookie"); // empty: none stored
        QTest::addColumn<QList<int>>("meStatuses");
        QTest::addColumn<int>("skip"); // -1 never stored
        QTest::addColumn<AppStage>("stage");
        QTest::addColumn<int>("meRequests");
        QTest::addColumn<bool>("cookieKept");

        const QString c = QStringLiteral("abc.def.ghi");
        // Without a ping nothing is known about the cookie, so it is neither checked nor removed.
        QTest::newRow("offline") << false << false << c << QList<int>{} << -1 << AppStage::offline << 0
                                 << true;
        QTest::newRow("signed out") << true << false << QString() << QList<int>{} << -1 << AppStage::home << 0
                                    << false;
        // A cookie of spaces only counts as none: no request is made with it, and reading the
        // settings gives no cookie.
        QTest::newRow("blank cookie")
            << true << false << "   " << QList<int>{} << -1 << AppStage::home << 0 << false;
        QTest::newRow("installed, accepted")
            << true << true << c << QList<int>{200} << -1 << AppStage::home << 1 << true;
        // With the engine present there is one request, and a 401 is final: the cookie is removed
        // and sign-in opens.
        QTest::newRow("installed, 401")
            << true << true << c << QList<int>{401} << -1 << AppStage::login << 1 << false;
        // A server error says nothing against the cookie, so the user goes on to home and stays
        // signed in.
        QTest::newRow("installed, 500")
            << true << true << c << QList<int>{500} << -1 << AppStage::home << 1 << true;
        // With no engine, the first accepted request leads to the offer of engine setup, provided
        // that skip is not set.
        QTest::newRow("engine offered")
            << true << false << c << QList<int>{200} << -1 << AppStage::engineSetup << 1 << true;
        // A stored false counts the same as a flag that was never stored.
        QTest::newRow("engine offered, skip false")
            << true << false << c << QList<int>{200} << 0 << AppStage::engineSetup << 1 << true;
        // The first request only decides whether the engine could be offered. As skip is true it
        // is not, and a second request then decides between home and sign-in.
        QTest::newRow("skipped, accepted")
            << true << false << c << QList<int>{200, 200} << 1 << AppStage::home << 2 << true;
        QTest::newRow("skipped, then 401")
            << true << false << c << QList<int>{200, 401} << 1 << AppStage::login << 2 << false;
        // A first request that is not accepted rules out the engine offer, so the second one
        // decides, and its 401 removes the cookie.
        QTest::newRow("first me fails, then 401")
            << true << false << c << QList<int>{500, 401} << -1 << AppStage::login << 2 << false;
        // The 401 comes first here and does not remove the cookie, because without the engine only
        // the second answer counts: 200 keeps it and opens home.
        QTest::newRow("first me fails, then ok")
            << true << false << c << QList<int>{401, 200} << -1 << AppStage::home << 2 << true;
    }

    void decisionTable() {
        QFETCH(bool, pingOk);
        QFETCH(bool, engineInstalled);
        QFETCH(QString, cookie);
        QFETCH(QList<int>, meStatuses);
        QFETCH(int, skip);
        QFETCH(AppStage, stage);
        QFETCH(int, meRequests);
        QFETCH(bool, cookieKept);

        m_service->on("GET", "/api/ping", FakeResponse::json(pingOk ? 200 : 503, "{\"ok\":true}"));
        // Shared with the handler, which takes one status from the front per request: {500, 401}
        // answers 500, then 401.
        auto statuses = std::make_shared<QList<int>>(meStatuses);
        m_service->on("GET", "/api/me", [statuses](const quilvo::test::RecordedRequest&) {
            // Requests beyond the row's list get 200, so a surplus one shows up in the count
            // below.
            const int status = statuses->isEmpty() ? 200 : statuses->takeFirst();
            return FakeResponse::json(status, "{\"email\":\"a@b.vn\"}");
        });
        // An empty column means that no cookie key is written, while the blank one is stored as it
        // stands. For skip, -1 leaves the key out, 0 stores false and 1 stores true.
        writeSettings(cookie.isEmpty() ? std::nullopt : std::optional<QString>(cookie),
                      skip < 0 ? std::nullopt : std::optional<bool>(skip == 1));
        auto context = makeContext();
        if (engineInstalled)
            installEngine(*context);

        StartupGate gate(*context);
        QVERIFY(settle(gate.runStartupCheck()).ok());
        QCOMPARE(gate.stage(), stage);
        QCOMPARE(m_service->count("GET", "/api/me"), meRequests);
        QCOMPARE(context->monitor.online(), pingOk);
        const auto storedOutcome = settle(context->settings.readCookie());
        // Two layers: ok() says that the settings could be read, and the optional inside says
        // whether a cookie was there.
        QVERIFY(storedOutcome.ok());
        const bool stored = storedOutcome.value->has_value();
        QCOMPARE(stored, cookieKept && !cookie.trimmed().isEmpty());
        // The gate's own cookie is compared only on the stages that follow a completed sign-in
        // decision; offline, just the stored one is checked.
        if (stage == AppStage::home || stage == AppStage::engineSetup)
            QCOMPARE(gate.cookie().has_value(), cookieKept && !cookie.trimmed().isEmpty());
        QCOMPARE(gate.baseUrl(), m_service->baseUrl());
    }

    void splashStaysForTheMinimum() {
        m_service->on("GET", "/api/ping", FakeResponse::json(200, "{\"ok\":true}"));
        writeSettings(std::nullopt, std::nullopt);
        auto context = makeContext();
        StartupGate gate(*context);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(gate.stage(), AppStage::checking);
        QVERIFY(settle(gate.runStartupCheck()).ok());
        // The service answers at once, so the wait comes from the splash minimum. Keep this bound
        // in step with the value in shortTimings().
        QVERIFY(elapsed.elapsed() >= 150);
        QCOMPARE(gate.stage(), AppStage::home);
    }

    void retryFromOfflineReachesHome() {
        auto context = offlineContext();
        StartupGate gate(*context);
        QPushButton* retry = checkUntilOffline(gate);
        QVERIFY(retry);

        m_service->on("GET", "/api/ping", FakeResponse::json(200, "{\"ok\":true}"));
        retry->click();
        // The click has to bring the splash back at once, before any answer arrives, so this is
        // compared without waiting.
        QCOMPARE(gate.stage(), AppStage::checking);
        QTRY_COMPARE(gate.stage(), AppStage::home);
    }

    // Each screen starts with the keyboard on a control, told to assistive technology: nothing is
    // silent until Tab. Through "Thử lại", the sign-in screen and back.
    void everyScreenStartsOnAControl() {
        auto context = offlineContext();
        StartupGate gate(*context);
        gate.resize(1000, 700);
        gate.show(); // the first showing starts the check
        QVERIFY(QTest::qWaitForWindowActive(&gate));
        QTRY_COMPARE(gate.stage(), AppStage::offline);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("retryButton"));

        m_service->on("GET", "/api/ping", FakeResponse::json(200, "{\"ok\":true}"));
        // Created only now, so it hears the focus changes that follow the retry and not the one to
        // the retry button.
        quilvo::test::Announcements heard;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(gate.stage(), AppStage::home);
        // The focus widget can be null while one screen replaces another, so it is tested inside
        // the polled condition.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "tab_models");
        QTRY_COMPARE(heard.lastFocus(), QStringLiteral("Mô hình (PageTab)"));

        // The handlers are called directly, as a request to sign in and a choice to go on without
        // it.
        gate.onOpenSignIn();
        QCOMPARE(gate.stage(), AppStage::login);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "password");
        gate.onContinueSignedOut();
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "tab_models");
        QTRY_COMPARE(heard.lastFocus(), QStringLiteral("Mô hình (PageTab)"));
    }

    void twoQuickRetriesRunOneCheck() {
        auto context = offlineContext();
        StartupGate gate(*context);
        QPushButton* retry = checkUntilOffline(gate);
        QVERIFY(retry);
        QTRY_COMPARE(m_service->count("GET", "/api/ping"), 2); // the check's and the monitor's first probe

        // Both clicks come before the event loop runs again, so the second meets a check already
        // under way and must not start another.
        retry->click();
        retry->click(); // the offline screen is still there until the event loop removes it
        QTRY_VERIFY(!gate.checkRunning());
        QCOMPARE(gate.stage(), AppStage::offline);
        // One more check (its ping and the monitor's probe after it), not two.
        QTRY_COMPARE(m_service->count("GET", "/api/ping"), 4);
        // A second check would send its ping late. This leaves time for it, so that the count of 4
        // is seen to hold and not just to be passed.
        QTest::qWait(100);
        QCOMPARE(m_service->count("GET", "/api/ping"), 4);
    }

    void unreadableSettingsDoNotHoldTheSplash() {
        m_service->on("GET", "/api/ping", FakeResponse::json(200, "{\"ok\":true}"));
        // Unlike a missing file, a folder at that path makes the read itself fail.
        QVERIFY(QDir().mkpath(settingsPath())); // a folder where the file should be
        BuildSettings build;
        // No address can be read from the settings here, so the gate has to fall back on the one
        // from the build.
        build.defaultBaseUrl = m_service->baseUrl();
        AppContext context(PlatformServices{&m_feedback}, shortTimings(), build, settingsPath(),
                           m_dir->filePath(QStringLiteral("program")));
        StartupGate gate(context);
        // Must be set before the check starts. It also makes the test fail if the warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        gate.show(); // the first showing starts the check
        QTRY_COMPARE(gate.stage(), AppStage::home);
        QCOMPARE(gate.cookie(), std::nullopt);
    }

    void continueSignedOutAfterOpenSignIn() {
        m_service->on("GET", "/api/ping", FakeResponse::json(200, "{\"ok\":true}"));
        m_service->on("GET", "/api/me", FakeResponse::json(200, "{}"));
        writeSettings(QStringLiteral("abc.def.ghi"), true);
        auto context = makeContext();
        // With the engine present, one accepted request leads straight to home.
        installEngine(*context);
        StartupGate gate(*context);
        QVERIFY(settle(gate.runStartupCheck()).ok());
        QCOMPARE(gate.stage(), AppStage::home);
        QCOMPARE(gate.cookie(), std::optional<QString>(QStringLiteral("abc.def.ghi")));

        // A job being made, watched by the home shell's session.
        m_service->on("GET", "/api/jobs",
                      FakeResponse::json(200, "[{\"id\":\"7\",\"status\":\"processing\"}]"));
        JobRecord made;
        made.id = QStringLiteral("7");
        made.status = QStringLiteral("processing");
        // Kept as a QPointer because the gate replaces its session on the way to sign-in, and the
        // test has to see the old one destroyed.
        const QPointer<Session> homeSession = gate.session();
        // Hands the job to the feed directly, so it starts watching without a list having been
        // opened.
        homeSession->jobs().watchCreated(made);
        QVERIFY(homeSession->jobs().watching());

        gate.onOpenSignIn();
        QCOMPARE(gate.stage(), AppStage::login);
        QCOMPARE(gate.cookie(), std::optional<QString>(QStringLiteral("abc.def.ghi")));
        // Its feed goes with the screens it served: nobody is left to tell of a job that ends.
        QTRY_VERIFY(!homeSession);
        // This is the new session, whose feed must not take over the old one's jobs.
        QVERIFY(!gate.session()->jobs().watching());
        const int asked = m_service->count("GET", "/api/jobs");
        // Waits three watch intervals: a feed still alive would have asked again in that time and
        // raised the count.
        QTest::qWait(int(shortTimings().jobWatch.count()) * 3);
        QCOMPARE(m_service->count("GET", "/api/jobs"), asked);
        gate.onContinueSignedOut();
        QCOMPARE(gate.stage(), AppStage::home);
        // Going on signed out clears only the cookie in use.
        QCOMPARE(gate.cookie(), std::nullopt);
        // The stored cookie stays for the next start.
        QCOMPARE(*settle(context->settings.readCookie()).value,
                 std::optional<QString>(QStringLiteral("abc.def.ghi")));

        // Signing out, unlike going on without signing in, also removes the stored cookie, so the
        // next start will not find it.
        QVERIFY(settle(gate.onSignOut()).ok());
        QCOMPARE(gate.stage(), AppStage::login);
        QCOMPARE(*settle(context->settings.readCookie()).value, std::nullopt);
    }

    void finishingEngineSetupStoresTheSkipFlag() {
        writeSettings(std::nullopt, std::nullopt);
        auto context = makeContext();
        StartupGate gate(*context);
        // Called without a check before it: finishing the setup has to store the flag and open
        // home by itself.
        QVERIFY(settle(gate.onFinished()).ok());
        QCOMPARE(gate.stage(), AppStage::home);
        QCOMPARE(*settle(context->settings.readEngineSkip()).value, std::optional<bool>(true));
    }

    void engineInstalledIsCachedUntilCleared() {
        writeSettings(std::nullopt, std::nullopt);
        auto context = makeContext();
        // The engine's folder with its script but no model must still count as not installed.
        QVERIFY(writeFile(context->engine.comfyFolder() +
                          QStringLiteral("/main.py"))); // folder without the model
        QCOMPARE(*settle(context->engine.isEngineInstalled()).value, false);
        installEngine(*context);
        QCOMPARE(*settle(context->engine.isEngineInstalled()).value, false); // cached
        // A negative answer is cached too, so an engine installed while the program runs is
        // noticed only after this call.
        context->engine.clearEngineInstalledCache();
        QCOMPARE(*settle(context->engine.isEngineInstalled()).value, true);
    }
};

QUILVO_TEST_MAIN(TestStartupGate)
#include "tst_startup_gate.moc"
