// The busy button: its spinner alone in the middle, or just before a busy label, and in place
// after the button is resized while busy; its label, icon and name come back after.

#include "test_main.h"
#include "ui/busy_button.h"
#include "ui/spinner.h"

#include <QTest>

using namespace quilvo;

class TestBusyButton : public QObject {
    Q_OBJECT

private slots:
    void spinnerFollowsTheButton() {
        BusyButton button(QStringLiteral("Đăng nhập"), Qt::white, 16);
        button.setAccessibleName(QStringLiteral("Đăng nhập"));
        button.setBusyLook(QString(), QStringLiteral("Đang đăng nhập…"));
        button.resize(200, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QVERIFY(!button.spinner()->isVisible());
        button.setBusy(true);
        QVERIFY(button.spinner()->isVisible());
        QCOMPARE(button.text(), QString());
        QCOMPARE(button.accessibleName(), QStringLiteral("Đang đăng nhập…"));
        QCOMPARE(button.spinner()->geometry().center(), button.rect().center());
        button.resize(320, 60); // resized while busy: still in the middle
        QCOMPARE(button.spinner()->geometry().center(), button.rect().center());
        button.setBusy(false);
        QVERIFY(!button.spinner()->isVisible());
        QCOMPARE(button.text(), QStringLiteral("Đăng nhập"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Đăng nhập"));
    }

    void spinnerBeforeABusyLabel() {
        BusyButton button(QStringLiteral("Tạo key"), Qt::white, 16);
        button.setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
        button.setBusyLook(QStringLiteral("Đang tạo…"));
        button.resize(600, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        button.setBusy(true);
        QCOMPARE(button.text(), QStringLiteral("Đang tạo…"));
        QVERIFY(button.icon().isNull());
        const int label = button.fontMetrics().horizontalAdvance(button.text());
        const QRect spinner = button.spinner()->geometry();
        // Right before the centred label, not at the far left of the wide button.
        QVERIFY(spinner.right() < (button.width() - label) / 2);
        QVERIFY(spinner.left() > (button.width() - label) / 2 - 40);
        button.resize(900, 40);
        QVERIFY(button.spinner()->geometry().left() > spinner.left());
        button.setBusy(false);
        QCOMPARE(button.text(), QStringLiteral("Tạo key"));
    }
};

QUILVO_TEST_MAIN(TestBusyButton)
#include "tst_busy_button.moc"
