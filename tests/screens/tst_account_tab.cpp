// The account tab against the fake service: signed out, the profile, an expired session, errors,
// and the ways out of it.

#include "fake_platform.h"
#include "fake_service.h"
#include "screen_window.h"
#include "screens/account/account_tab.h"
#include "test_context.h"
#include "test_main.h"
#include "test_session.h"
#include "ui/elided_text.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;
using quilvo::test::FakeLauncher;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::q;
using quilvo::test::ScreenWindow;

// Shows the account tab in a test window and checks the view it settles on, its label texts and
// what its buttons set off. A test registers the service's answer where it needs one, calls
// openTab(), waits for view() to change and then clicks buttons by object name. The clicks show up
// as counted signals or as addresses recorded by the fake launcher. The answer has to be
// registered before openTab(), because a tab with a cookie is already busy when that call returns.
class TestAccountTab : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    // Declared between the service and the window, so on destruction the window goes first, then
    // the session, then the service.
    std::unique_ptr<quilvo::test::OwnSession> m_session;
    std::unique_ptr<ScreenWindow> m_window;
    FakeLauncher m_launcher;
    int m_signOuts = 0;
    int m_signIns = 0;

    // A cookie of nullopt stands for a user who is not signed in. The window is replaced before
    // the session, so a tab left in the old window is gone before the session it was given.
    AccountTab* openTab(std::optional<QString> cookie) {
        m_window = std::make_unique<ScreenWindow>();
        m_session = std::make_unique<quilvo::test::OwnSession>(m_service->baseUrl(), std::move(cookie));
        auto* tab = new AccountTab(m_session->session, &m_launcher, QStringLiteral("https://quilvo.example"),
                                   m_window.get());
        connect(tab, &AccountTab::signOutRequested, this, [this] { ++m_signOuts; });
        connect(tab, &AccountTab::signInRequested, this, [this] { ++m_signIns; });
        m_window->hold(tab);
        return tab;
    }
    // A missing label gives an empty string, so the comparison fails with a readable message
    // instead of a null pointer being followed.
    static QString text(AccountTab* tab, const char* name) {
        auto* label = tab->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }
    // click() emits its signal before it returns, so callers can check counters on the next line.
    // A disabled button ignores it.
    static void click(AccountTab* tab, const char* name) {
        tab->findChild<QPushButton*>(QLatin1String(name))->click();
    }

private slots:
    void init() {
        m_service = std::make_unique<FakeService>();
        // One test object serves all the tests, so records left by the one before have to be
        // emptied here.
        m_launcher.opened.clear();
        m_signOuts = m_signIns = 0;
    }
    void cleanup() {
        // Takes the tab down with its window; the wait then requires that every connection to the
        // service closes.
        m_window.reset();
        QTRY_COMPARE(m_service->openConnections(), 0);
    }

    void signedOutAsksNothing() {
        AccountTab* tab = openTab(std::nullopt);
        QCOMPARE(tab->view(), AccountTab::View::signedOut);
        QCOMPARE(text(tab, "accountTitle"), QStringLiteral("Bạn chưa đăng nhập"));
        QCOMPARE(
            text(tab, "accountExplanation"),
            QStringLiteral(
                "Mở trang web để đăng nhập, rồi lấy cookie phiên \"quilvo_auth\" (F12 → Application → "
                "Cookies) và dán vào app.\nDanh sách mô hình và bảng giá vẫn xem được khi chưa đăng nhập."));
        click(tab, "openSignIn");
        QCOMPARE(m_signIns, 1);
        click(tab, "webSignIn");
        // The sign-in page is built on the web address given to the tab, while the web site button
        // further down opens the session's base address.
        QCOMPARE(m_launcher.opened, QStringList{"https://quilvo.example/login"});
        // Gives the event loop time to deliver a request sent by mistake; without it the count
        // would be zero whatever the tab did.
        QTest::qWait(20);
        QCOMPARE(m_service->requests().size(), 0);
    }

    void profileAndItsActions() {
        m_service->on("GET", "/api/me",
                      FakeResponse::json(200, q("{'name':'Lan','email':'lan@quilvo.vn','credits':12.5}")));
        AccountTab* tab = openTab(QStringLiteral("tok.en"));
        // Checked before the event loop runs again, so the answer cannot have been handled yet.
        QCOMPARE(tab->view(), AccountTab::View::busy);
        QTRY_COMPARE(tab->view(), AccountTab::View::shown);
        QCOMPARE(m_service->requests().constFirst().header("cookie"), QByteArray("quilvo_auth=tok.en"));
        QCOMPARE(text(tab, "profileName"), QStringLiteral("Lan"));
        QCOMPARE(text(tab, "profileCredits"), QStringLiteral("12.5 credit"));
        // All five value labels are there although the answer carries only a name, an email and
        // credits.
        QCOMPARE(tab->findChildren<QLabel*>(QStringLiteral("profileValue")).size(), 5);

        QSignalSpy keys(tab, &AccountTab::openApiKeys);
        click(tab, "openApiKeys");
        QCOMPARE(keys.size(), 1);
        click(tab, "openWebSite");
        QCOMPARE(m_launcher.opened, QStringList{m_service->baseUrl()});
        click(tab, "signOut");
        QCOMPARE(m_signOuts, 1);
    }

    void aLongNameAndAZeroBalanceStayInTheirPanel() {
        m_service->on(
            "GET", "/api/me",
            FakeResponse::json(200, q("{'name':'Nguyễn Thị Phương Thảo Hoàng Minh Khôi Trần Bảo Ngọc Lê "
                                      "Văn Thành Đặng Quốc Huy Phạm Thu Trang','email':'rất.dài.tên@"
                                      "một-miền-rất-dài-của-công-ty.quilvo.vn','credits':0}")));
        AccountTab* tab = openTab(QStringLiteral("tok.en"));
        QTRY_COMPARE(tab->view(), AccountTab::View::shown);
        auto* credits = tab->findChild<QLabel*>(QStringLiteral("profileCredits"));
        // A balance of zero is a value to show, not a missing one.
        QCOMPARE(credits->text(), QStringLiteral("0 credit"));
        QTRY_VERIFY(credits->isVisible());
        // The pill keeps its place inside the window however long the name.
        const QRect pill(credits->mapTo(m_window.get(), QPoint(0, 0)), credits->size());
        QVERIFY(m_window->rect().contains(pill));
        // Lying inside the window is not enough, since a squeezed pill would pass that check too;
        // it also has to keep the width its text needs.
        QVERIFY(credits->width() >= credits->sizeHint().width());
    }

    void expiredSessionShowsTheSignedOutView() {
        // A 401 to a cookie that was sent leads to a view of its own, apart from signedOut and
        // from other errors. The title is the app's own sentence, not the error text in the
        // answer.
        m_service->on("GET", "/api/me", FakeResponse::json(401, q("{'error':'Hết hạn'}")));
        AccountTab* tab = openTab(QStringLiteral("old"));
        QTRY_COMPARE(tab->view(), AccountTab::View::expired);
        QCOMPARE(text(tab, "accountTitle"), QStringLiteral("Phiên đăng nhập đã hết hạn."));
        click(tab, "openSignIn");
        QCOMPARE(m_signIns, 1);
    }
};

QUILVO_TEST_MAIN(TestAccountTab)
#include "tst_account_tab.moc"
