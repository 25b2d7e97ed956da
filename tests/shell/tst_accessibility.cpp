// Every screen walked with the keyboard as a screen-reader user would: Tab round and back, each
// stop named, with a role and a visible focus mark, nothing behind a covering page reached,
// no control left out; what a screen reader is told at each press lands on the control that has
// the focus; nothing in the window is a "frame" (which Orca takes for another window) and every
// button is named. Against the demo service, so every screen shows real content.

#include "announcements.h"
#include "app_fixture.h"
#include "async.h"
#include "demo_service.h"
#include "fake_platform.h"
#include "screens/preview/video_preview_page.h"
#include "screens/signin/sign_in_screen.h"
#include "screens/videos/job_list_model.h"
#include "service/api_client.h"
#include "service/settings_store.h"
#include "shell/home_shell.h"
#include "tab_walk.h"
#include "test_main.h"
#include "test_session.h"
#include "ui/enter_presses_button.h"
#include "ui/lazy_grid.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;

class TestAccessibility : public QObject {
    Q_OBJECT
    quilvo::test::FakePlayers m_players;
    quilvo::test::FakeClipboard m_clipboard;
    std::unique_ptr<demo::DemoService> m_demo;
    std::unique_ptr<quilvo::test::AppFixture> m_app;
    std::unique_ptr<QWidget> m_window;
    EnterPressesButton m_enter;
    QString m_cookie;

    HomeShell* openShell() {
        m_window = std::make_unique<QWidget>();
        applyTheme(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* shell = new HomeShell(m_app->context,
                                    quilvo::test::sessionFor(m_app->context.monitor, m_app->context.timings,
                                                             m_demo->baseUrl(), m_cookie),
                                    m_window.get());
        layout->addWidget(shell);
        m_window->resize(1180, 760);
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qFatal("the window never became active");
        return shell;
    }

    // The widgets that take the focus from Tab inside `scope`, as shown now.
    static QList<QWidget*> tabStops(QWidget* scope) {
        QList<QWidget*> stops;
        for (QWidget* widget : scope->findChildren<QWidget*>())
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
                !widget->focusProxy())
                stops << widget;
        return stops;
    }

    static QString describe(const QWidget* widget) {
        return widget ? QStringLiteral("%1 \"%2\"")
                            .arg(QLatin1String(widget->metaObject()->className()), widget->objectName())
                      : QStringLiteral("(gone)");
    }

    // Walks `scope` from its focused widget, round and back, and checks every stop.
    static void walk(QWidget* scope, const QWidget* outside = nullptr) {
        const auto forward = quilvo::test::tabCycle(true);
        const auto backward = quilvo::test::tabCycle(false);
        QVERIFY2(forward.size() > 1, qPrintable(describe(scope)));
        QCOMPARE(backward.size(), forward.size());
        QSet<QWidget*> visited;
        for (const auto& stop : forward)
            visited << stop.data();
        for (const auto& stop : backward)
            QVERIFY2(visited.contains(stop.data()), qPrintable(describe(stop) + " only reached backwards"));
        for (const auto& stop : forward) {
            QVERIFY2(stop && (scope == stop || scope->isAncestorOf(stop)),
                     qPrintable(describe(stop) + " is outside " + describe(scope)));
            QVERIFY2(!outside || !outside->isAncestorOf(stop),
                     qPrintable(describe(stop) + " is behind the page"));
            QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(stop.data());
            QVERIFY2(seen && !seen->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(describe(stop) + " has no name"));
            QVERIFY2(seen->role() != QAccessible::NoRole && seen->role() != QAccessible::Client,
                     qPrintable(describe(stop) + " has no role"));
            // The mark: the control looks different with the focus than without it.
            stop->setFocus(Qt::TabFocusReason);
            const QImage focused = stop->grab().toImage();
            stop->clearFocus();
            const QImage unfocused = stop->grab().toImage();
            QVERIFY2(focused != unfocused, qPrintable(describe(stop) + " shows no focus mark"));
        }
        // Nothing that takes the focus is left out (a lazy grid is reached through its cells).
        for (QWidget* stop : tabStops(scope)) {
            const bool reached = std::any_of(visited.begin(), visited.end(), [stop](const QWidget* v) {
                return v == stop || (qobject_cast<LazyGrid*>(stop) && stop->isAncestorOf(v));
            });
            QVERIFY2(reached, qPrintable(describe(stop) + " is never reached"));
        }
        forward.first()->setFocus(Qt::TabFocusReason);
        heardWhileWalking(int(forward.size()));
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(scope);
        QVERIFY(root);
        checkTree(root, describe(scope));
        forward.first()->setFocus(Qt::TabFocusReason);
    }

    // Each Tab press ends with assistive technology told of the control that has the focus (for
    // the job list, of its marked row): a reader speaks the object of the last focus event.
    static void heardWhileWalking(int presses) {
        for (int i = 0; i < presses; ++i) {
            quilvo::test::Announcements heard;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents(); // what is told once Qt is done moving the focus
            QWidget* now = QApplication::focusWidget();
            QAccessibleInterface* expected = QAccessible::queryAccessibleInterface(now);
            if (auto* list = qobject_cast<QAbstractItemView*>(now); list && list->currentIndex().isValid())
                expected = expected->child(list->currentIndex().row());
            QVERIFY(expected);
            QCOMPARE(heard.lastFocus(),
                     QStringLiteral("%1 (%2)").arg(expected->text(QAccessible::Name),
                                                   quilvo::test::Announcements::roleName(expected->role())));
        }
    }

    // Nothing below the window is a frame, and every button has a name.
    static void checkTree(QAccessibleInterface* node, const QString& path) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child || child->state().invisible)
                continue;
            const QString here = path + QStringLiteral(" > ") +
                                 quilvo::test::Announcements::roleName(child->role()) + QLatin1Char(' ') +
                                 (child->object() ? child->object()->objectName() : QString());
            QVERIFY2(child->role() != QAccessible::Border && child->role() != QAccessible::Window,
                     qPrintable(here + " is a frame"));
            if (child->role() == QAccessible::Button || child->role() == QAccessible::CheckBox)
                QVERIFY2(!child->text(QAccessible::Name).trimmed().isEmpty(),
                         qPrintable(here + " has no name"));
            checkTree(child, here);
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void init() {
        m_demo = std::make_unique<demo::DemoService>(0, QStringLiteral("demo"));
        PlatformServices platform;
        platform.videoPlayers = &m_players;
        platform.clipboard = &m_clipboard;
        m_app = std::make_unique<quilvo::test::AppFixture>(platform);
        const auto session = quilvo::test::settle(ApiClient(m_demo->baseUrl(), std::nullopt).signIn("demo"));
        QVERIFY(session.ok());
        m_cookie = *session.value;
        qApp->installEventFilter(&m_enter);
    }
    void cleanup() {
        m_window.reset();
        m_app.reset();
        m_demo.reset();
    }

    void everyTabOfTheShell_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QByteArray>("loaded"); // a widget there once the tab shows its content
        QTest::newRow("models") << 0 << QByteArray("modelsGrid");
        QTest::newRow("videos") << 1 << QByteArray("videosList");
        QTest::newRow("pricing") << 2 << QByteArray("topUp");
        QTest::newRow("account") << 3 << QByteArray("openApiKeys");
    }

    void everyTabOfTheShell() {
        QFETCH(int, tab);
        QFETCH(QByteArray, loaded);
        HomeShell* shell = openShell();
        shell->selectTab(tab);
        QWidget* content = nullptr;
        QTRY_VERIFY((content = shell->page()->findChild<QWidget*>(QLatin1String(loaded))) &&
                    content->isVisible());
        shell->findChild<QWidget*>(QStringLiteral("tab_models"))->setFocus(Qt::TabFocusReason);
        walk(m_window.get());
    }

    void theKeysPageCoversTheShell() {
        HomeShell* shell = openShell();
        shell->selectTab(3);
        QPushButton* open = nullptr;
        QTRY_VERIFY((open = shell->page()->findChild<QPushButton*>(QStringLiteral("openApiKeys"))));
        open->setFocus(Qt::TabFocusReason);
        QTest::keyClick(open, Qt::Key_Return); // Enter presses the focused button
        QWidget* keys = shell->pushedPage();
        QVERIFY(keys);
        QTRY_VERIFY(keys->findChild<QWidget*>(QStringLiteral("keyList")));
        // A new key, so that its box is walked too.
        keys->findChild<QPushButton*>(QStringLiteral("createKey"))->click();
        QTRY_VERIFY(keys->findChild<QWidget*>(QStringLiteral("newKeyText"))->isVisible());
        keys->findChild<QWidget*>(QStringLiteral("backButton"))->setFocus(Qt::TabFocusReason);
        walk(keys, shell->page());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!shell->pushedPage());
        QCOMPARE(QApplication::focusWidget(), open);
    }

    void thePreviewCoversTheWindow() {
        HomeShell* shell = openShell();
        shell->selectTab(1);
        QListView* list = nullptr;
        QTRY_VERIFY((list = shell->page()->findChild<QListView*>(QStringLiteral("videosList"))) &&
                    list->isVisible() && list->model()->rowCount() > 0);
        list->setFocus(Qt::TabFocusReason);
        int finished = 0;
        while (!list->model()->index(finished, 0).data(JobListModel::DoneRole).toBool()) // the first finished
                                                                                         // job
            ++finished;
        list->setCurrentIndex(list->model()->index(finished, 0));
        QTest::keyClick(list, Qt::Key_Return);
        auto* page = m_window->findChild<VideoPreviewPage*>();
        QVERIFY(page);
        walk(page, shell);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!m_window->findChild<VideoPreviewPage*>());
        QCOMPARE(QApplication::focusWidget(), list);
    }

    void theSignInScreen() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")), m_demo->baseUrl());
        m_window = std::make_unique<QWidget>();
        applyTheme(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        auto* screen = new SignInScreen(settings, m_app->context.timings, nullptr, m_demo->baseUrl(),
                                        QStringLiteral("https://quilvo.example"), m_window.get());
        layout->addWidget(screen);
        m_window->resize(1180, 760);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY(QApplication::focusWidget());
        QTRY_VERIFY(screen->entranceProgress().constLast() == 1.0); // shown in full
        walk(m_window.get());
    }
};

QUILVO_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
