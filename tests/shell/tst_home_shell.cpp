/*
 * Drives a HomeShell against a fake service, with fakes that record notifications and video
 * playback. Tests find widgets by object name, click them, and read back the selected tab, the
 * current page, the keyboard focus or what the fakes recorded. The job tests change the list the
 * service returns and wait for the session's feed to notice, since whether the window is active at
 * that moment decides if the user is told. Shells are local to a test, so they are gone before
 * cleanup() drops the context they use.
 */
#include "app_fixture.h"
#include "fake_platform.h"
#include "screens/preview/video_preview_page.h"
#include "screens/videos/videos_tab.h"
#include "service/job_feed.h"
#include "shell/connectivity_chip.h"
#include "shell/home_shell.h"
#include "tab_walk.h"
#include "test_main.h"
#include "test_session.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace quilvo;

class TestHomeShell : public QObject {
    Q_OBJECT
    quilvo::test::CountingFeedback m_feedback;
    quilvo::test::FakeNotifier m_notifier;
    quilvo::test::FakePlayers m_players;
    // Declared after the fakes so that it is destroyed before them: the platform services given to
    // it hold their addresses.
    std::unique_ptr<quilvo::test::AppFixture> m_app;

    // Builds a shell on a session without a cookie and shows it, because focus and activation need
    // a visible window. The session comes from the context's monitor and timings, so init() must
    // have run.
    std::unique_ptr<HomeShell> makeShell() {
        Session& session = quilvo::test::sessionFor(m_app->context.monitor, m_app->context.timings,
                                                    m_app->service.baseUrl(), std::nullopt);
        auto shell = std::make_unique<HomeShell>(m_app->context, session);
        shell->resize(1180, 760);
        shell->show();
        return shell;
    }

    // Finds a descendant at any depth. A missing one ends the whole program through qFatal, since
    // QVERIFY returns without a value and cannot be used in a function that has to give one back.
    template <typename W> static W* child(QWidget* parent, const char* name) {
        auto* widget = parent->findChild<W*>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }

private slots:
    void init() {
        // The fakes live as long as the test object, and tests compare total counts, so the
        // notifier's record is emptied here. The players' record is not: read only its last entry.
        m_notifier = {};
        PlatformServices platform{&m_feedback};
        platform.notifier = &m_notifier;
        platform.videoPlayers = &m_players;
        m_app = std::make_unique<quilvo::test::AppFixture>(platform);
    }
    void cleanup() { m_app.reset(); }

    void aJobEndedWhileAwayIsToldAndOpensItsVideo() {
        // The handler holds this by reference, so a later assignment changes what the next request
        // receives.
        QByteArray jobs = R"([{"id":"40","status":"processing","modelTitle":"Nhảy"},
                               {"id":"41","status":"pending","modelTitle":"Múa"}])";
        m_app->service.on("GET", "/api/jobs", [&jobs](const quilvo::test::RecordedRequest&) {
            return quilvo::test::FakeResponse::json(200, jobs);
        });
        auto shell = makeShell();
        shell->activateWindow();
        QTRY_VERIFY(shell->isActiveWindow());
        child<QToolButton>(shell.get(), "tab_videos")->click();
        // Waits until the feed has taken in both jobs as unfinished; the steps below each end one
        // of them.
        QTRY_COMPARE(shell->session().jobs().unfinishedCount(), 2);
        child<QToolButton>(shell.get(), "tab_pricing")->click();
        QTRY_VERIFY(shell->session().jobs().watching()); // once the list has gone

        // In front of the user: nothing told.
        jobs = R"([{"id":"40","status":"error","modelTitle":"Nhảy"},{"id":"41","status":"pending"}])";
        // The fall from 2 to 1 proves that the feed has seen job 40 end. Without this wait, the
        // empty notifier below would prove nothing.
        QTRY_COMPARE(shell->session().jobs().unfinishedCount(), 1);
        QCOMPARE(m_notifier.shown.size(), 0);
        QCOMPARE(m_notifier.attention, 0);

        // A second top-level window takes the activation. The shell stays visible, so being
        // inactive is enough to count as away.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!shell->isActiveWindow());
        jobs = R"([{"id":"40","status":"error"},{"id":"41","status":"done","modelTitle":"Múa"}])";
        // Job 41 is the only one told: job 40 is in this list as well, but its end was already
        // seen while the window was active.
        QTRY_COMPARE(m_notifier.shown.size(), 1);
        QCOMPARE(m_notifier.shown.at(0), QStringLiteral("Video đã xong | Múa — bấm để xem video"));
        QCOMPARE(m_notifier.attention, 1);
        // Both jobs have ended, so there is nothing left to watch.
        QVERIFY(!shell->session().jobs().watching());

        // Activated: the window comes up on the videos tab, playing the finished video.
        m_notifier.activations.at(0)();
        QCOMPARE(child<QLabel>(shell.get(), "headerTitle")->text(), QStringLiteral("Video của tôi"));
        auto* videos = qobject_cast<VideosTab*>(shell->page());
        QVERIFY(videos && videos->preview());
        // The list gives job 41 no video address; the address played is the service's base address
        // with the job's id in its path.
        QCOMPARE(m_players.addresses.last(), m_app->service.baseUrl() + QStringLiteral("/v/41"));
        QTRY_VERIFY(shell->isActiveWindow());
        videos->preview()->closePage();
    }

    // Many jobs ending in one list, away from the window: a few told by name, the rest in one
    // summary that opens the list, and the taskbar asked once.
    void manyJobsEndedAtOnceAreToldInASummary() {
        // Builds a JSON list of ten jobs, ids 50 to 59. The last two, 58 and 59, get lastStatus
        // and the other eight get status, so list("done", "error") means eight finished and two
        // failed.
        const auto list = [](const char* status, const char* lastStatus) {
            QByteArray jobs = "[";
            for (int id = 50; id < 60; ++id)
                jobs += QStringLiteral(R"(%1{"id":"%2","status":"%3","modelTitle":"Nhảy %2"})")
                            .arg(id > 50 ? "," : "")
                            .arg(id)
                            .arg(QLatin1String(id >= 58 ? lastStatus : status))
                            .toUtf8();
            return jobs + "]";
        };
        QByteArray jobs = list("processing", "processing");
        m_app->service.on("GET", "/api/jobs", [&jobs](const quilvo::test::RecordedRequest&) {
            return quilvo::test::FakeResponse::json(200, jobs);
        });
        auto shell = makeShell();
        child<QToolButton>(shell.get(), "tab_videos")->click();
        // The first list must have been read before it is replaced, or the feed's first sight of
        // these jobs would be of ended ones.
        QTRY_COMPARE(shell->session().jobs().unfinishedCount(), 10);
        child<QToolButton>(shell.get(), "tab_pricing")->click();
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!shell->isActiveWindow());

        jobs = list("done", "error");
        QTRY_COMPARE(shell->session().jobs().unfinishedCount(), 0);
        QTRY_COMPARE(m_notifier.shown.size(), 4);
        // Of the eight finished jobs, the first three are told by name. The summary counts the
        // other 8 - 3 = 5 and adds the 2 failed ones, which makes four notifications in all.
        QCOMPARE(m_notifier.shown,
                 (QStringList{"Video đã xong | Nhảy 50 — bấm để xem video",
                              "Video đã xong | Nhảy 51 — bấm để xem video",
                              "Video đã xong | Nhảy 52 — bấm để xem video",
                              "5 video đã xong | và 2 video bị lỗi — bấm để xem danh sách"}));
        QCOMPARE(m_notifier.attention, 1);
        // Index 3 is the summary, the last one shown. It stands for several videos, so it leads to
        // the list.
        m_notifier.activations.at(3)();
        QCOMPARE(child<QLabel>(shell.get(), "headerTitle")->text(), QStringLiteral("Video của tôi"));
    }

    void refreshRecreatesThePage() {
        auto shell = makeShell();
        // The number in a page's object name counts refreshes, not pages: it goes from models0 to
        // models2 here, while pages made by changing tabs in the next test still end in 0.
        QCOMPARE(shell->page()->objectName(), QStringLiteral("models0"));
        // Attached after the first page was made, so that page is not counted.
        QSignalSpy pages(shell.get(), &HomeShell::pageCreated);
        // A QPointer turns null when its object is destroyed, which lets the test see the old page
        // go without touching freed memory.
        QPointer<QWidget> first = shell->page();

        child<QToolButton>(shell.get(), "refreshButton")->click();
        child<QToolButton>(shell.get(), "refreshButton")->click();

        QCOMPARE(shell->reloadCount(), 2);
        QCOMPARE(pages.count(), 2); // three pages in all, with the first one
        QCOMPARE(pages.at(0).at(0).toString(), QStringLiteral("models1"));
        QCOMPARE(pages.at(1).at(0).toString(), QStringLiteral("models2"));
        QCOMPARE(shell->page()->objectName(), QStringLiteral("models2"));
        QTRY_VERIFY(first.isNull()); // the old page is discarded
        QCOMPARE(shell->selectedTab(), 0);
    }

    void switchingTabsRecreatesThePage() {
        auto shell = makeShell();
        QSignalSpy pages(shell.get(), &HomeShell::pageCreated);

        child<QToolButton>(shell.get(), "tab_videos")->click();
        QPointer<QWidget> videos = shell->page();
        QCOMPARE(child<QLabel>(shell.get(), "headerTitle")->text(), QStringLiteral("Video của tôi"));
        child<QToolButton>(shell.get(), "tab_models")->click();
        QCOMPARE(child<QLabel>(shell.get(), "headerTitle")->text(), QStringLiteral("Mô hình"));
        child<QToolButton>(shell.get(), "tab_videos")->click();

        // One page per switch: videos, models, videos. The entry at index 2 is therefore the
        // second videos page.
        QCOMPARE(pages.count(), 3);
        QCOMPARE(pages.at(2).at(0).toString(), QStringLiteral("videos0"));
        QTRY_VERIFY(videos.isNull()); // coming back builds a new page, never the kept one
        QVERIFY(shell->page() != nullptr);
        QVERIFY(child<QToolButton>(shell.get(), "tab_videos")->isChecked());
        QVERIFY(!child<QToolButton>(shell.get(), "tab_models")->isChecked());
        // Only the selected tab's page exists.
        QCOMPARE(shell->findChildren<QWidget*>(QStringLiteral("models0")).size(), 0);

        child<QToolButton>(shell.get(), "tab_account")->click();
        QCOMPARE(shell->page()->objectName(), QStringLiteral("account0"));
        QCOMPARE(child<QLabel>(shell.get(), "headerTitle")->text(), QStringLiteral("Tài khoản"));
    }

    void choosingTheOpenTabKeepsItsPage() {
        auto shell = makeShell();
        QSignalSpy pages(shell.get(), &HomeShell::pageCreated);
        QPointer<QWidget> page = shell->page();
        child<QToolButton>(shell.get(), "tab_models")->click();
        // Gives queued work a chance to run; otherwise a rebuild put off to the event loop would
        // go unseen.
        QCoreApplication::processEvents();
        QCOMPARE(pages.count(), 0);
        QVERIFY(!page.isNull());
        QCOMPARE(shell->page(), page.data());
        // A click on a checkable button can uncheck it, which would leave the rail with no tab
        // marked as selected.
        QVERIFY(child<QToolButton>(shell.get(), "tab_models")->isChecked());
    }

    // The focus ring on the rail is on the selected tab: Tab and Shift+Tab come in there, and a
    // tab chosen otherwise while the rail has the focus takes the ring along.
    void theRailsFocusFollowsTheSelectedTab() {
        auto shell = makeShell();
        shell->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so
        // activation has to come first.
        QTRY_VERIFY(shell->isActiveWindow());
        auto* models = child<QToolButton>(shell.get(), "tab_models");
        auto* videos = child<QToolButton>(shell.get(), "tab_videos");
        // Acts as Shift+Tab entering the rail at its far end. The models tab is the selected one,
        // so the focus must be passed on to it; the next step does the same for Tab.
        child<QToolButton>(shell.get(), "tab_account")->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(QApplication::focusWidget(), models);
        child<QToolButton>(shell.get(), "tab_pricing")->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), models);
        // Index 1 is the videos tab. The selection changes from code while the focus is on the
        // rail, so both must move together.
        shell->selectTab(1);
        QVERIFY(videos->isChecked());
        QCOMPARE(QApplication::focusWidget(), videos);
        // Elsewhere the focus stays where it is.
        auto* refresh = child<QToolButton>(shell.get(), "refreshButton");
        refresh->setFocus(Qt::TabFocusReason);
        shell->selectTab(0);
        QCOMPARE(QApplication::focusWidget(), refresh);
    }

    // Checks what a screen reader is given: the rail as a tab list, its buttons as page tabs named
    // by their titles, and a selected state that follows the shell.
    void railTabsAreAnnouncedAsPageTabs() {
        auto shell = makeShell();
        auto* models = child<QToolButton>(shell.get(), "tab_models");
        auto* videos = child<QToolButton>(shell.get(), "tab_videos");
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(videos);
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("Video của tôi"));
        QVERIFY(!tab->state().selected);
        QCOMPARE(QAccessible::queryAccessibleInterface(videos->parentWidget())->role(),
                 QAccessible::PageTabList);
        QVERIFY(QAccessible::queryAccessibleInterface(models)->state().selected);

        // Pressing it through the accessibility interface opens the tab.
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Pressing through the interface must have the same effect as a click, not merely change
        // the button's look.
        QCOMPARE(shell->selectedTab(), 1);
        // Read from the interface obtained before the press, so the state has to be worked out
        // when asked.
        QVERIFY(tab->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(models)->state().selected);
    }

    void keyboardFocusIsVisible_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("selected tab") << QByteArray("tab_models");
        QTest::newRow("other tab") << QByteArray("tab_pricing");
        QTest::newRow("refresh") << QByteArray("refreshButton");
    }

    void keyboardFocusIsVisible() {
        QFETCH(QByteArray, name);
        auto shell = makeShell();
        shell->activateWindow();
        auto* button = child<QToolButton>(shell.get(), name.constData());
        // setFocus() also works on a widget that Tab cannot reach, so the policy is checked on its
        // own.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        const QImage before = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        // hasFocus() stays false until the window is active, and that comes through the event
        // loop.
        QTRY_VERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        QVERIFY(focused != before);
        // The mark is drawn at the button's edge, inside its rounded shape.
        const QRgb edge = focused.pixel(focused.width() / 2, 1);
        // Only two channels are compared, so the shade may change as long as it is more blue than
        // red. White or grey, where the channels are equal, fails.
        QVERIFY2(qBlue(edge) > qRed(edge), "no focus colour at the top edge");
    }

    void chipFollowsTheMonitor() {
        auto shell = makeShell();
        auto* chip = shell->findChild<ConnectivityChip*>();
        QVERIFY(chip);
        QCOMPARE(chip->color(), QColor(0x16, 0xA3, 0x4A));
        QCOMPARE(chip->toolTip(), QStringLiteral("Đang kết nối"));

        m_app->context.monitor.markOffline();
        // Read straight after the call, with no event loop in between, so the chip has to follow
        // the monitor at once.
        QCOMPARE(chip->color(), QColor(0xDC, 0x26, 0x26));
        QCOMPARE(chip->toolTip(), QStringLiteral("Mất mạng"));

        m_app->context.monitor.markOnline();
        QCOMPARE(chip->color(), QColor(0x16, 0xA3, 0x4A));
        QCOMPARE(chip->toolTip(), QStringLiteral("Đang kết nối"));
        // A refresh touches neither the monitor nor the chip's reading of it.
        child<QToolButton>(shell.get(), "refreshButton")->click();
        QVERIFY(m_app->context.monitor.online());
    }

    void keysPageCoversTheShellUntilBack() {
        m_app->service.on("GET", "/api/me", quilvo::test::FakeResponse::json(200, "{\"name\":\"Lan\"}"));
        m_app->service.on("GET", "/api/dev/v1/keys", quilvo::test::FakeResponse::json(200, "{\"keys\":[]}"));
        // Built directly because makeShell() gives a session without a cookie, and this test needs
        // one with a cookie.
        HomeShell shell(m_app->context,
                        quilvo::test::sessionFor(m_app->context.monitor, m_app->context.timings,
                                                 m_app->service.baseUrl(), QStringLiteral("abc.def.ghi")));
        shell.resize(1180, 760);
        shell.show();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
        shell.selectTab(3);
        QWidget* account = shell.page();
        QPushButton* open = nullptr;
        // The button may appear only some time after the tab opens. The assignment is part of the
        // condition and is repeated at each try, so open holds the button once this passes.
        QTRY_VERIFY((open = account->findChild<QPushButton*>(QStringLiteral("openApiKeys"))));
        // The button is focused and pressed by key so that there is a known place for the focus to
        // return to.
        open->setFocus(Qt::TabFocusReason);
        QTest::keyClick(open, Qt::Key_Space);
        QPointer<QWidget> keys = shell.pushedPage();
        QVERIFY(keys);
        QCOMPARE(keys->geometry(), shell.rect()); // over the rail and the header too
        // The covering page is not resized by a layout step in the test; it has to follow the
        // shell, or the rail and header would show again.
        shell.resize(1000, 700);
        QCOMPARE(keys->geometry(), shell.rect());

        // The keyboard goes round the page's own controls, never to the shell behind it.
        QTRY_COMPARE(keys->findChildren<QWidget*>(QStringLiteral("keysMessage")).size(), 1);
        const auto forward = quilvo::test::tabCycle(true);
        const auto backward = quilvo::test::tabCycle(false);
        QVERIFY(forward.size() >= 4); // back, name, limit, create at least
        // Walking backward must meet as many stops as walking forward; a difference would mean
        // that a control is reached in one direction only.
        QCOMPARE(backward.size(), forward.size());
        for (const auto& stop : forward + backward)
            QVERIFY2(stop && keys->isAncestorOf(stop), qPrintable(stop ? stop->objectName() : "gone"));
        QVERIFY(forward.contains(keys->findChild<QWidget*>(QStringLiteral("backButton"))));

        // Escape goes back, and the keyboard is where it was before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The page may be deleted through the event loop, so its pointer is polled until it turns
        // null.
        QTRY_VERIFY(!keys);
        QCOMPARE(shell.page(), account); // the account tab as it was
        QCOMPARE(QApplication::focusWidget(), open);
        // Opens the page a second time to leave it by its own button instead of Escape.
        open->click();
        QVERIFY(shell.pushedPage());
        child<QToolButton>(shell.pushedPage(), "backButton")->click();
        QTRY_VERIFY(!shell.pushedPage());
    }
};

QUILVO_TEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
