// The sign-in screen against the fake service: every way a sign-in can go.

#include "announcements.h"
#include "async.h"
#include "dropping_server.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "screen_window.h"
#include "screens/signin/sign_in_screen.h"
#include "service/settings_store.h"
#include "test_context.h"
#include "test_main.h"
#include "ui/app_logo.h"
#include "ui/enter_presses_button.h"
#include "ui/message_bar.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;
using quilvo::test::FakeLauncher;
using quilvo::test::ScreenWindow;
using namespace std::chrono_literals;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::q;
using quilvo::test::settle;

namespace {

// A successful login as the service sends it: the session travels in the Set-Cookie header and not
// in the body. The screen has to take out only the value, without the cookie's name and without
// the attributes after the semicolon.
FakeResponse signedIn(const QByteArray& cookie) {
    FakeResponse response = FakeResponse::json(200, "{\"ok\":true}");
    response.headers.append({"Set-Cookie", "quilvo_auth=" + cookie + "; Path=/; HttpOnly"});
    return response;
}

} // namespace

class TestSignInScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    // A new folder for each test, so a cookie stored by one cannot be found by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<ScreenWindow> m_window;
    FakeLauncher m_launcher; // opening an address fails
    // The cookie values passed with signedIn, in order; the list stays empty as long as no sign-in
    // has finished.
    QStringList m_signedIn;
    int m_continued = 0;

    SignInScreen* openScreen() {
        Timings timings = quilvo::test::shortTimings();
        // Short enough for the retry tests to finish quickly; the waits that prove no retry came
        // are chosen as multiples of it.
        timings.signInRetry = 50ms;
        // Long enough for a test to see the greeting before signedIn follows it.
        timings.greeting = 100ms;
        m_window = std::make_unique<ScreenWindow>();
        // Two addresses go in: requests are sent to the fake service, while the browser link is
        // built from the example address. This keeps the two from being mixed up unnoticed.
        auto* screen = new SignInScreen(*m_settings, timings, &m_launcher, m_service->baseUrl(),
                                        QStringLiteral("https://quilvo.example"), m_window.get());
        connect(screen, &SignInScreen::signedIn, this, [this](const QString& value) { m_signedIn << value; });
        connect(screen, &SignInScreen::continueSignedOut, this, [this] { ++m_continued; });
        m_window->hold(screen);
        return screen;
    }
    static void type(SignInScreen* screen, const QString& password) {
        screen->findChild<QLineEdit*>(QStringLiteral("password"))->setText(password);
    }
    int logins() const { return m_service->count("POST", "/api/login"); }
    // The read is asynchronous; settle waits for it, and the star takes its result. What remains
    // is the optional cookie, where nullopt means that none is stored.
    std::optional<QString> storedCookie() { return *settle(m_settings->readCookie()).value; }

private slots:
    void init() {
        m_service = std::make_unique<FakeService>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings =
            std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.json")), QString());
        m_launcher = FakeLauncher();
        // Every attempt to open an address fails by default, which is what the test of the Google
        // button needs.
        m_launcher.opens = false;
        m_signedIn.clear();
        m_continued = 0;
    }
    void cleanup() {
        // Taking the window down gives up whatever the screen still has running. The service is
        // kept alive until its connections have closed, so no request reaches over into the next
        // test.
        m_window.reset();
        QTRY_COMPARE(m_service->openConnections(), 0);
    }

    void theFormOnShow() {
        SignInScreen* screen = openScreen();
        auto* password = screen->findChild<QLineEdit*>(QStringLiteral("password"));
        QTRY_VERIFY(password->hasFocus());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(password->inputMethodHints() & Qt::ImhSensitiveData);
        // Three parts come in one after the other or together; all of them must end fully shown.
        QTRY_COMPARE(screen->entranceProgress(), (QList<qreal>{1.0, 1.0, 1.0}));
    }

    void blankPasswordSendsNothing() {
        SignInScreen* screen = openScreen();
        type(screen, QStringLiteral("   "));
        quilvo::test::Announcements heard;
        screen->submit();
        QCOMPARE(screen->error(), QStringLiteral("Nhập mật khẩu."));
        QVERIFY(heard.notified(QStringLiteral("Nhập mật khẩu.")));
        QVERIFY(!screen->busy());
        QTest::qWait(20);
        QCOMPARE(logins(), 0);
    }

    void serviceAnswersAreNeverRetried_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        // For 401 and 429 the screen has its own words and ignores the service's text; only the
        // server error passes it on, as in "Hỏng" below.
        QTest::newRow("wrong password") << FakeResponse::json(401, q("{'error':'Sai'}")) << "Sai mật khẩu.";
        QTest::newRow("too many") << FakeResponse::json(429, "{}") << "Thử quá nhiều lần — chờ 1 phút.";
        QTest::newRow("server error")
            << FakeResponse::json(500, q("{'error':'Hỏng'}")) << "Lỗi máy chủ: Hỏng";
    }

    void serviceAnswersAreNeverRetried() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        m_service->on("POST", "/api/login", answer);
        SignInScreen* screen = openScreen();
        type(screen, QStringLiteral("mật khẩu"));
        QTest::keyClick(screen->findChild<QLineEdit*>(QStringLiteral("password")), Qt::Key_Return);
        QVERIFY(screen->busy());
        quilvo::test::Announcements heard;
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(screen->error(), error);
        // Spoken as it appears, and read with the password field while it shows.
        QVERIFY(heard.notified(error));
        auto* password = screen->findChild<QLineEdit*>(QStringLiteral("password"));
        QCOMPARE(QAccessible::queryAccessibleInterface(password)->text(QAccessible::Description), error);
        type(screen, QStringLiteral("khác"));
        QTest::keyClick(password, Qt::Key_Return); // tried again: the old error goes
        QCOMPARE(screen->error(), QString());
        QVERIFY(QAccessible::queryAccessibleInterface(password)->text(QAccessible::Description) != error);
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(heard.notifications(), (QStringList{error, error}));
        QTest::qWait(120);
        QCOMPARE(logins(), 2);
        QCOMPARE(storedCookie(), std::nullopt);
        // The password never travels beyond its request body.
        QCOMPARE(m_service->requests().constFirst().body, QByteArray(R"({"password":"mật khẩu"})"));
    }

    // Losing the connection is shown after a single attempt, unlike an unreadable answer, which is
    // tried again.
    void noConnectionIsOneAttempt() {
        quilvo::test::DroppingServer dropping;
        QVERIFY(dropping.isListening());
        Timings timings = quilvo::test::shortTimings();
        timings.signInRetry = std::chrono::milliseconds(50);
        // Built by hand, since openScreen ties the screen to the fake service and this one needs
        // the address of the server that drops its connections.
        auto* window = new ScreenWindow;
        m_window.reset(window);
        auto* screen =
            new SignInScreen(*m_settings, timings, &m_launcher, dropping.address(), QString(), window);
        type(screen, QStringLiteral("pw"));
        screen->submit();
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(screen->error(), QStringLiteral("Lỗi máy chủ: Không kết nối được tới máy chủ"));
        QTest::qWait(300); // six retry delays: nothing more is tried
        // One attempt is one or two connections, a second one three.
        QVERIFY2(dropping.connections >= 1 && dropping.connections <= 2,
                 qPrintable(QString::number(dropping.connections)));
    }

    // Status 200 with a page instead of JSON counts as no usable answer. Only then does the screen
    // send the password again by itself.
    void aBadAnswerIsTriedThreeTimes() {
        m_service->on("POST", "/api/login", FakeResponse::text(200, "<html>bảo trì</html>", "text/html"));
        SignInScreen* screen = openScreen();
        type(screen, QStringLiteral("pw"));
        screen->submit();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), 3000);
        // The first attempt and two retries.
        QCOMPARE(logins(), 3);
        QCOMPARE(screen->error(), QStringLiteral("Không kết nối được tới máy chủ — thử lại."));
    }

    void successStoresTheCookieAndGreets() {
        m_service->on("POST", "/api/login", signedIn("abc.def.ghi"));
        m_service->on("GET", "/api/me",
                      FakeResponse::json(200, q("{'email':'lan@quilvo.vn','credits':120}")));
        SignInScreen* screen = openScreen();
        // The field must hold a text here, so that finding it empty further down proves that it
        // was cleared.
        type(screen, QStringLiteral(" pw "));
        screen->submit();
        QTRY_COMPARE(screen->greeting(), QStringLiteral("Xin chào lan@quilvo.vn — 120 credit"));
        QVERIFY(m_signedIn.isEmpty()); // the greeting shows first
        QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("password"))->text(), QString());
        // Stored by the time the greeting shows, and as the bare value, without "quilvo_auth=" or
        // the attributes.
        QCOMPARE(storedCookie(), std::optional<QString>(QStringLiteral("abc.def.ghi")));
        QTRY_COMPARE(m_signedIn, QStringList{"abc.def.ghi"});
        // The last request is the check with /api/me, sent with the cookie just received.
        QCOMPARE(m_service->requests().constLast().header("cookie"), QByteArray("quilvo_auth=abc.def.ghi"));
    }

    void aRefusedSessionStoresNothing_data() {
        QTest::addColumn<FakeResponse>("me");
        QTest::addColumn<QString>("error");
        QTest::newRow("401") << FakeResponse::json(401, "{}") << "Phiên không hợp lệ hoặc đã hết hạn.";
        QTest::newRow("500") << FakeResponse::json(500, q("{'error':'Hỏng'}")) << "Lỗi máy chủ: Hỏng";
        QTest::newRow("not JSON") << FakeResponse::text(200, "x")
                                  << "Lỗi máy chủ: Phản hồi không phải JSON hợp lệ";
    }

    // The login itself succeeds here. The cookie still must not be stored or signalled until
    // /api/me has accepted it, or a useless session would be kept.
    void aRefusedSessionStoresNothing() {
        QFETCH(FakeResponse, me);
        QFETCH(QString, error);
        m_service->on("POST", "/api/login", signedIn("abc.def.ghi"));
        m_service->on("GET", "/api/me", me);
        SignInScreen* screen = openScreen();
        type(screen, QStringLiteral("pw"));
        screen->submit();
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(screen->error(), error);
        QCOMPARE(storedCookie(), std::nullopt);
        QVERIFY(m_signedIn.isEmpty());
    }

    void logoBreathesOutAndBackEasedEachWay() {
        SignInScreen* screen = openScreen();
        auto* breath = screen->findChild<QSequentialAnimationGroup*>(QStringLiteral("logoBreath"));
        auto* logo = screen->findChild<AppLogo*>();
        QVERIFY(breath && logo);
        // Paused, so that only setCurrentTime moves it and no time passing between two checks
        // changes the scale.
        breath->pause();
        auto scaleAt = [&](int ms) {
            breath->setCurrentTime(ms);
            return logo->scale();
        };
        QCOMPARE(scaleAt(0), 1.0);
        // One way takes 1800 ms and grows the logo from 1.0 to 1.05; halfway, at 900 ms, an easing
        // that is the same at both ends gives 1.025.
        QVERIFY(qAbs(scaleAt(900) - 1.025) < 0.001);
        QVERIFY(qAbs(scaleAt(1800) - 1.05) < 1e-6);
        QVERIFY(qAbs(scaleAt(2700) - 1.025) < 0.001);
        // At rest at either end (in one curve over both ways, the turn comes at full speed)...
        QVERIFY(1.05 - scaleAt(1790) < 0.0002);
        // At an even pace the logo would be 0.05 × 10 / 1800, about 0.00028, below its peak 10 ms
        // from the turn. The limit of 0.0002 therefore asks for a slowdown there.
        QVERIFY(1.05 - scaleAt(1810) < 0.0002);
        QVERIFY(qAbs(scaleAt(3590) - 1.0) < 0.0002);
        // ...and fastest halfway.
        QVERIFY(qAbs(scaleAt(890) - scaleAt(910)) > 0.0004);
        // A loop count of -1 repeats until stopped.
        QCOMPARE(breath->loopCount(), -1);
    }

    void focusStaysOnTheFormWhileBusy() {
        FakeResponse slow = FakeResponse::json(401, "{\"error\":\"Sai mật khẩu\"}");
        // Keeps the sign-in running while the focus is checked and the keys are pressed.
        slow.delayMs = 300;
        m_service->on("POST", "/api/login", slow);
        SignInScreen* screen = openScreen();
        // Focus belongs to the active window only; before that the focus checks below could fail
        // for no fault of the screen.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* password = screen->findChild<QLineEdit*>(QStringLiteral("password"));
        auto* submit = screen->findChild<QPushButton*>(QStringLiteral("signInButton"));
        QTRY_COMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(password, QStringLiteral("pw"));
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(screen->busy());
        // On the busy button, where more presses do nothing, not on the way out below the form.
        QCOMPARE(QApplication::focusWidget(), submit);
        // Lives on the stack and is installed for the whole application, so both key presses pass
        // through it; Qt drops an event filter when it is destroyed, so it ends with this test.
        EnterPressesButton enter;
        qApp->installEventFilter(&enter);
        QTest::keyClick(submit, Qt::Key_Space);
        QTest::keyClick(submit, Qt::Key_Return);
        // The focus did not slip to the button for going on signed out, where either key would
        // have left the screen.
        QCOMPARE(m_continued, 0);
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(m_service->count("POST", "/api/login"), 1);
        QCOMPARE(QApplication::focusWidget(), password); // back for the next try
    }

    void theOtherWaysOut() {
        FakeResponse slow = signedIn("abc.def.ghi");
        // The login is still waiting for its answer when the button below is clicked.
        slow.delayMs = 200;
        m_service->on("POST", "/api/login", slow);
        SignInScreen* screen = openScreen();
        screen->findChild<QPushButton*>(QStringLiteral("googleButton"))->click();
        // The fake launcher records the address although the opening fails; the failure itself
        // shows in the message bar.
        QCOMPARE(m_launcher.opened, QStringList{"https://quilvo.example/login"});
        QCOMPARE(m_launcher.modes.constFirst(), UrlLauncher::Mode::platformDefault);
        QCOMPARE(m_window->bar()->text(), QStringLiteral("Không mở được trình duyệt"));

        // Browsing signed out works while a sign-in runs.
        type(screen, QStringLiteral("pw"));
        screen->submit();
        auto* browse = screen->findChild<QPushButton*>(QStringLiteral("continueSignedOut"));
        QVERIFY(browse->isEnabled());
        browse->click();
        // The signal comes at once and does not wait for the login. That request is still open
        // when the test ends, and cleanup waits for its connection to close.
        QCOMPARE(m_continued, 1);
    }
};

QUILVO_TEST_MAIN(TestSignInScreen)
#include "tst_sign_in_screen.moc"
