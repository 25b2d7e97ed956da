#include "app_fixture.h"
#include "shell/offline_screen.h"
#include "test_main.h"
#include "ui/app_logo.h"
#include "ui/empty_state.h"
#include "ui/message_bar.h"
#include "ui/pill.h"
#include "ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

using namespace quilvo;

namespace {

// Lets a queued action run until the test opens it.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

QCoro::Task<> waitForGate(Gate* gate) {
    co_await qCoro(gate, &Gate::opened);
}

// How far apart two colours are, channel by channel.
int distance(QColor a, QColor b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace

class TestShellPieces : public QObject {
    Q_OBJECT
    std::unique_ptr<quilvo::test::AppFixture> m_app;

    // True when the label draws its text as it stands: markup in it is not read as markup.
    static bool showsLiterally(QLabel* label, const QString& text) {
        label->setWordWrap(false); // measured on one line
        label->ensurePolished();
        return label->text() == text &&
               label->sizeHint().width() >= QFontMetrics(label->font()).horizontalAdvance(text);
    }

private slots:
    void initTestCase() { QVERIFY(registerBundledFonts(QStringLiteral(QUILVO_FONTS_FOLDER))); }

    void outsideTextIsNeverMarkup() {
        const QString text = QStringLiteral("<b>đậm</b> <img src=\"x.png\"> &amp;");
        QWidget window;
        window.resize(900, 600);
        auto* bar = new MessageBar(Millis(1000), &window);
        window.show();
        bar->present(text);
        QVERIFY(showsLiterally(bar, text));

        EmptyState empty(QStringLiteral("error"), text, text);
        QVERIFY(showsLiterally(empty.findChild<QLabel*>(QStringLiteral("emptyTitle")), text));
        QVERIFY(showsLiterally(empty.findChild<QLabel*>(QStringLiteral("emptyMessage")), text));
        Pill pill(text, colors::offline, true);
        QVERIFY(showsLiterally(&pill, text));
        OfflineScreen offline(m_app->context.monitor, text);
        QVERIFY(showsLiterally(offline.findChild<QLabel*>(QStringLiteral("serverLabel")), text));
    }

    void everyWidgetUsesTheThemeFont() {
        QWidget root;
        applyTheme(&root);
        auto* layout = new QVBoxLayout(&root);
        OfflineScreen offline(m_app->context.monitor, QStringLiteral("http://h"), &root);
        layout->addWidget(&offline);
        root.show();
        QList<QWidget*> widgets{offline.findChild<QPushButton*>(QStringLiteral("retryButton"))};
        // The explanation carries its own style sheet, which once cut it off from the theme font.
        for (QLabel* label : offline.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Không kết nối")))
                widgets << label;
        QPushButton lone(QStringLiteral("Bỏ qua")); // a window of its own, like a dialog's button
        widgets << &lone;
        QCOMPARE(widgets.size(), 3);
        for (QWidget* widget : widgets) {
            widget->ensurePolished();
            QCOMPARE(QFontInfo(widget->font()).family(), QString::fromLatin1(fontFamily));
        }
        QCOMPARE(QFontInfo(QToolTip::font()).family(), QString::fromLatin1(fontFamily));
    }

    void init() { m_app = std::make_unique<quilvo::test::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void offlineScreenFollowsTheQueue() {
        ConnectivityMonitor& monitor = m_app->context.monitor;
        int retries = 0;
        OfflineScreen screen(monitor, QStringLiteral("http://10.0.0.9:8080"));
        connect(&screen, &OfflineScreen::retryRequested, this, [&retries] { ++retries; });
        screen.resize(1180, 760);
        screen.show();
        auto* box = screen.findChild<QWidget*>(QStringLiteral("pendingBox"));
        QVERIFY(box);

        // Empty queue: no amber box.
        QCOMPARE(screen.pendingText(), QString());
        QVERIFY(!box->isVisible());
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("serverLabel"))->text(),
                 QStringLiteral("http://10.0.0.9:8080"));

        // Two tasks queued while offline.
        monitor.markOffline();
        Gate gate;
        int ran = 0;
        for (int i = 0; i < 2; ++i) {
            auto queued = monitor.runOrQueue([&gate, &ran]() -> QCoro::Task<> {
                ++ran;
                return waitForGate(&gate);
            });
            QVERIFY(!QCoro::waitFor(std::move(queued)));
        }
        QCOMPARE(screen.pendingText(), QStringLiteral("2 tác vụ chờ — có mạng sẽ tự chạy lại"));
        QVERIFY(box->isVisible());

        // Back online: the queue is replayed, and the line says so until it is empty.
        monitor.markOnline();
        QCOMPARE(ran, 1);
        QCOMPARE(screen.pendingText(), QStringLiteral("Đang đồng bộ tác vụ chờ…"));
        emit gate.opened();
        QTRY_COMPARE(ran, 2);
        QCOMPARE(screen.pendingText(), QStringLiteral("Đang đồng bộ tác vụ chờ…"));
        emit gate.opened();
        QTRY_VERIFY(!monitor.flushing());
        QCOMPARE(screen.pendingText(), QString());
        QVERIFY(!box->isVisible());

        screen.findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
        QCOMPARE(retries, 1);
    }

    void logoFallsBackToTheGradientTile_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("splash") << 84;
        QTest::newRow("sign-in") << 62;
        QTest::newRow("rail") << 40;
    }

    void logoFallsBackToTheGradientTile() {
        QFETCH(int, size);
        AppLogo bundled(size);
        QVERIFY(bundled.showsImage());
        // Kept sharp at the size it is drawn at (also when the splash grows it), and no larger than
        // that: not the file's 256 px.
        const qreal pixels = size * bundled.devicePixelRatioF();
        QVERIFY(bundled.imageSide() >= pixels && bundled.imageSide() < 256);
        bundled.reserveScale(1.05);
        QVERIFY(bundled.imageSide() >= pixels * 1.05 && bundled.imageSide() < 256);

        AppLogo logo(size, nullptr, m_app->dir.filePath(QStringLiteral("missing.png")));
        QVERIFY(!logo.showsImage());
        QCOMPARE(logo.size(), QSize(size, size));
        const QImage image = logo.grab().toImage();
        // Indigo at the top left, violet at the bottom right, white initials in the middle,
        // and the corners cut away.
        const int inset = size / 4;
        QVERIFY(distance(image.pixelColor(inset, inset), QColor(0x4F, 0x46, 0xE5)) < 40);
        QVERIFY(distance(image.pixelColor(size - inset, size - inset), QColor(0x7C, 0x3A, 0xED)) < 40);
        QVERIFY(distance(image.pixelColor(0, 0), QColor(0x4F, 0x46, 0xE5)) > 40);
        int white = 0;
        for (int y = size / 3; y < 2 * size / 3; ++y)
            for (int x = 0; x < size; ++x)
                white += distance(image.pixelColor(x, y), Qt::white) < 30;
        QVERIFY(white > size / 2);
    }

    void outlinedPillIsPaleWithAFaintBorder() {
        QWidget page;
        page.setStyleSheet(QStringLiteral("background: white;"));
        auto* layout = new QVBoxLayout(&page);
        auto* pill = new Pill(QStringLiteral("Lỗi"), QColor(0xDC, 0x26, 0x26), false, &page);
        layout->addWidget(pill);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = page.grab().toImage();
        const QRect box = pill->geometry();
        const int middle = box.center().y();
        // 10 % red over white inside, 30 % at the border, full red in the text.
        QVERIFY(distance(image.pixelColor(box.left() + 3, middle), QColor(251, 233, 233)) < 6);
        QVERIFY(distance(image.pixelColor(box.center().x(), box.top()), QColor(244, 190, 190)) < 12);
        bool redText = false;
        for (int x = box.left(); x < box.right(); ++x)
            redText |= distance(image.pixelColor(x, middle), QColor(0xDC, 0x26, 0x26)) < 40;
        QVERIFY(redText);
    }
};

QUILVO_TEST_MAIN(TestShellPieces)
#include "tst_shell_pieces.moc"
