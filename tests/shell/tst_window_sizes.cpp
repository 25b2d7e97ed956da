// Every screen at every size the window allows, against the demo service: the window refuses to
// be smaller than its least size, and at that size, at 901 px wide and at 1180 × 760 no text of
// a screen is cut without "…", nothing sticks out of its parent and no two widgets side by side
// overlap.

#include "app_fixture.h"
#include "async.h"
#include "demo_service.h"
#include "fake_platform.h"
#include "screens/signin/sign_in_screen.h"
#include "screens/videos/job_delegate.h"
#include "screens/videos/job_list_model.h"
#include "service/api_client.h"
#include "service/settings_store.h"
#include "shell/app_root.h"
#include "shell/home_shell.h"
#include "test_main.h"
#include "test_session.h"
#include "ui/elided_text.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;

namespace {

// The single character U+2026, which Qt's eliding puts at a cut. Three full stops at the end of a
// text do not match it.
const QString ellipsis(QChar(0x2026));

QString describe(const QWidget* widget) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

// What is wrong with how `root`'s visible widgets are laid out now; empty when nothing is.
QStringList layoutFaults(QWidget* root) {
    // Faults are collected rather than stopping at the first, so one failing row reports the whole
    // layout. findChildren goes down through every level but leaves out `root` itself.
    QStringList faults;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        // isVisible is also false under a hidden ancestor, so pages not on show are skipped. A
        // widget that is its own window has its geometry in screen coordinates, which cannot be
        // compared with its parent's rect.
        if (!widget->isVisible() || widget->isWindow())
            continue;
        const QString text = [widget] {
            if (const auto* label = qobject_cast<QLabel*>(widget))
                return label->text();
            if (const auto* button = qobject_cast<QAbstractButton*>(widget))
                return button->text();
            return QString();
        }();
        if (const auto* label = qobject_cast<QLabel*>(widget);
            label && !text.isEmpty() && label->pixmap().isNull() && label->textFormat() != Qt::RichText) {
            // A wrapped label is judged by height and a single-line one by width. heightForWidth
            // already counts the label's margins, so it is compared with the outer height, while a
            // bare text width is compared with the room inside them. One pixel of rounding is
            // forgiven.
            const QRect room = label->contentsRect();
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(label->width()) <= label->height() + 1
                                  : label->fontMetrics().horizontalAdvance(text) <= room.width() + 1;
            if (!fits && !text.endsWith(ellipsis))
                faults << describe(widget) + QStringLiteral(" cuts \"%1\"").arg(text.left(60));
        }
        if (const auto* button = qobject_cast<QPushButton*>(widget); button && !text.isEmpty()) {
            // A text 80 px wide with a 16 px icon needs 80 + 16 + 4 = 100 px. With 8 px kept back
            // below for the button's edges, a width of 108 passes and 107 is a fault.
            const int needed = button->fontMetrics().horizontalAdvance(text) +
                               (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            if (needed > button->width() - 8)
                faults << describe(widget) + QStringLiteral(" cuts \"%1\"").arg(text);
        }
        if (const auto* elided = qobject_cast<ElidedText*>(widget)) {
            // The lines are joined with spaces and both sides simplified, so a wrap alone does not
            // count as a difference. Once words are missing, the last visible line has to end with
            // the ellipsis.
            const QStringList lines = elided->visibleLines();
            if (lines.isEmpty() || elided->height() < elided->minimumSizeHint().height())
                faults << describe(widget) + QStringLiteral(" has no room for a line");
            else if (lines.join(QLatin1Char(' ')).simplified() != elided->text().simplified() &&
                     !lines.constLast().endsWith(ellipsis))
                faults << describe(widget) + QStringLiteral(" is cut without \"…\"");
        }
        // Inside its parent, unless the parent scrolls it.
        QWidget* parent = widget->parentWidget();
        // Content placed straight in a scroll area's viewport may be larger than it, since the
        // user can scroll there. The static_cast is reached only after the qobject_cast before it
        // has succeeded.
        const bool scrolled = parent && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) &&
                              parent == static_cast<QAbstractScrollArea*>(parent->parentWidget())->viewport();
        // Both rects are in the parent's own coordinates, so they compare without mapping.
        if (parent && !scrolled && !parent->rect().contains(widget->geometry()))
            faults << describe(widget) + QStringLiteral(" sticks out of ") + describe(parent);
    }
    // Side by side: siblings in one layout never overlap.
    for (QWidget* parent : all + QList<QWidget*>{root}) {
        // `root` was added to the list because its own layout needs the check too.
        if (!parent->isVisible() || !parent->layout())
            continue;
        QList<QWidget*> laidOut;
        // Spacers and nested layouts give a null widget here and are passed over.
        for (int i = 0; i < parent->layout()->count(); ++i)
            if (QWidget* child = parent->layout()->itemAt(i)->widget(); child && child->isVisible())
                laidOut << child;
        // Starting `b` after `a` compares each pair once. Widgets that merely touch pass: x from 0
        // to 99 and x from 100 on share no pixel.
        for (qsizetype a = 0; a < laidOut.size(); ++a)
            for (qsizetype b = a + 1; b < laidOut.size(); ++b)
                if (laidOut[a]->geometry().intersects(laidOut[b]->geometry()))
                    faults << describe(laidOut[a]) + QStringLiteral(" overlaps ") + describe(laidOut[b]);
    }
    return faults;
}

} // namespace

// Each test starts from a fresh demo service, program context and signed-in cookie made by init().
// It puts one screen in a window, brings it to a size, waits for its content and hands the result
// to layoutFaults(). The waits matter, because a layout measured before the data arrives or the
// resize settles says nothing about the finished screen.
class TestWindowSizes : public QObject {
    Q_OBJECT
    quilvo::test::FakePlayers m_players;
    // The order of these members matters: they are destroyed in reverse, so the window goes before
    // the context and the context before the service, as in cleanup().
    std::unique_ptr<demo::DemoService> m_demo;
    std::unique_ptr<quilvo::test::AppFixture> m_app;
    std::unique_ptr<QWidget> m_window;
    QString m_cookie;

    // A window as the host makes it, with `content` filling it.
    QWidget* window(QWidget* content) {
        m_window = std::make_unique<QWidget>();
        applyTheme(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window becomes the content's owner, which is why the tests create screens with `new`
        // and never delete them.
        content->setParent(m_window.get());
        layout->addWidget(content);
        m_window->show();
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // pointer; qFatal ends the run instead.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("the window never showed");
        return m_window.get();
    }

    static void settleAt(QWidget* window, QSize size) {
        window->resize(size);
        QTest::qWait(120); // the layouts and lazy grids follow the new size
    }

private slots:
    void init() {
        m_demo = std::make_unique<demo::DemoService>(0, QStringLiteral("demo"));
        PlatformServices platform;
        // Only the address is handed over. The factory is a member of the test object, so it
        // outlives every context built on it.
        platform.videoPlayers = &m_players;
        m_app = std::make_unique<quilvo::test::AppFixture>(platform);
        // settle() turns an exception into an outcome that is not ok(), so a failed sign-in fails
        // the check below. The temporary client lives to the end of this statement, and so
        // outlasts the task that runs on it.
        const auto session = quilvo::test::settle(ApiClient(m_demo->baseUrl(), std::nullopt).signIn("demo"));
        QVERIFY(session.ok());
        // Reading the value is allowed only after the check above; a failed outcome holds none.
        m_cookie = *session.value;
    }
    void cleanup() {
        // Screens go first, since they were built on the context, and the service they talk to
        // goes last. Qt Test calls this after a failed test too.
        m_window.reset();
        m_app.reset();
        m_demo.reset();
    }

    void theWindowHasALeastSize() {
        auto* root = new AppRoot(m_app->context);
        QWidget* shown = window(root);
        // The request is below the least size on purpose. The window's layout has no margins, so
        // the root's minimum becomes the window's, and the size must land exactly on it.
        shown->resize(252, 419);
        QCOMPARE(shown->size(), AppRoot::smallest);
        QVERIFY(root->minimumSize().width() >= AppRoot::smallest.width());
        QVERIFY(root->minimumSize().height() >= AppRoot::smallest.height());
    }

    void everyTabAtEverySize_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QByteArray>("loaded"); // a widget there once the tab shows its content
        QTest::addColumn<QSize>("size");
        const QList<std::pair<const char*, QSize>> sizes{
            {"least", AppRoot::smallest}, {"901", QSize(901, 600)}, {"1180", QSize(1180, 760)}};
        const QList<std::tuple<const char*, int, const char*>> tabs{{"models", 0, "modelsGrid"},
                                                                    {"videos", 1, "videosList"},
                                                                    {"pricing", 2, "topUp"},
                                                                    {"account", 3, "openApiKeys"}};
        // Four tabs by three sizes give twelve rows, named like "videos at 901".
        for (const auto& [name, tab, loaded] : tabs)
            for (const auto& [sizeName, size] : sizes)
                QTest::addRow("%s at %s", name, sizeName) << tab << QByteArray(loaded) << size;
    }

    void everyTabAtEverySize() {
        QFETCH(int, tab);
        QFETCH(QByteArray, loaded);
        QFETCH(QSize, size);
        auto* shell = new HomeShell(m_app->context,
                                    quilvo::test::sessionFor(m_app->context.monitor, m_app->context.timings,
                                                             m_demo->baseUrl(), m_cookie));
        QWidget* shown = window(shell);
        settleAt(shown, size);
        shell->selectTab(tab);
        QWidget* content = nullptr;
        // QTRY_VERIFY runs the event loop and evaluates the expression again until it holds or
        // times out, so the lookup is repeated while the page is still loading.
        QTRY_VERIFY((content = shell->page()->findChild<QWidget*>(QLatin1String(loaded))) &&
                    content->isVisible());
        QTest::qWait(150);
        QStringList faults = layoutFaults(shown);
        if (auto* list = qobject_cast<QListView*>(content)) {
            // The rows are painted: each title and status line has room for more than "…".
            QTRY_VERIFY(list->model()->rowCount() > 0);
            // The cast is unchecked: a list view reached here must have a JobDelegate as its
            // delegate.
            const auto* rows = static_cast<const JobDelegate*>(list->itemDelegate());
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                const int room = rows->textArea(list->visualRect(index), index).width();
                for (const auto& [text, font] :
                     {std::pair{index.data(Qt::DisplayRole).toString(), themeFont(14, QFont::Bold)},
                      std::pair{index.data(JobListModel::SubtitleRole).toString(), themeFont(12)}}) {
                    // The texts are elided here with the same room as the row gives them, so the
                    // fonts above must stay those the delegate paints with.
                    const QString shownText = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
                    // The ellipsis counts as a character. A 40-character title shown as 11
                    // characters and "…" makes 12 and passes; 10 and "…" is a fault. A text
                    // shorter than 12 needs only its own length.
                    if (shownText.size() < std::min<qsizetype>(text.size(), 12))
                        faults
                            << QStringLiteral("row %1 shows \"%2\" of \"%3\"").arg(row).arg(shownText, text);
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void theKeysPageAtEverySize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("least") << AppRoot::smallest;
        QTest::newRow("1180") << QSize(1180, 760);
    }

    void theKeysPageAtEverySize() {
        QFETCH(QSize, size);
        auto* shell = new HomeShell(m_app->context,
                                    quilvo::test::sessionFor(m_app->context.monitor, m_app->context.timings,
                                                             m_demo->baseUrl(), m_cookie));
        QWidget* shown = window(shell);
        settleAt(shown, size);
        shell->openApiKeys();
        // The page is expected as soon as openApiKeys() returns; only its list is waited for.
        QWidget* keys = shell->pushedPage();
        QVERIFY(keys);
        QTRY_VERIFY(keys->findChild<QWidget*>(QStringLiteral("keyList")));
        QTest::qWait(150);
        // Only the pushed page is searched, not the shell around it.
        const QStringList faults = layoutFaults(keys);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void theSignInScreenAtItsLeastSize() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")), m_demo->baseUrl());
        auto* screen = new SignInScreen(settings, m_app->context.timings, nullptr, m_demo->baseUrl(),
                                        QStringLiteral("https://quilvo.example"));
        QWidget* shown = window(screen);
        settleAt(shown, AppRoot::smallest);
        // Measuring waits until the last entrance step has reached 1.0, so no widget is judged in
        // the middle of its animation.
        QTRY_VERIFY(screen->entranceProgress().constLast() == 1.0);
        screen->submit(); // with its error line showing too
        // Compared without waiting, so submit() has to set the error for an empty password before
        // it returns.
        QCOMPARE(screen->error(), QStringLiteral("Nhập mật khẩu."));
        const QStringList faults = layoutFaults(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it, as below.
QUILVO_TEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
