// The window's message bar: each text it shows reaches a screen reader as a notification that
// appears (a replacing text too), and only while the screen that asked is still shown.

#include "announcements.h"
#include "test_main.h"
#include "ui/message_bar.h"

#include <QTest>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

class TestMessageBar : public QObject {
    Q_OBJECT

private slots:
    void everyTextIsAnnounced_data() {
        QTest::addColumn<QString>("text");
        for (const char* text : {"Đã copy link chia sẻ ✓", "Đang tải video…", "Đã tải xong ✓",
                                 "Lỗi tải: Mất kết nối giữa chừng", "Đã tạo job — xem ở tab Video của tôi",
                                 "Mất mạng — thử lại sau 15s (lượt 1/5)", "Đã đồng bộ 2 tác vụ ✓"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void everyTextIsAnnounced() {
        QFETCH(QString, text);
        QWidget window;
        window.resize(800, 600);
        auto* bar = new MessageBar(4s, &window);
        auto* screen = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::Notification);

        Announcements heard;
        showMessage(screen, text);
        QVERIFY(bar->isVisible());
        QCOMPARE(heard.notifications(), QStringList{text});
        // Shown again while still on screen: it goes and comes back, so it is said again.
        showMessage(screen, text);
        QCOMPARE(heard.notifications(), (QStringList{text, text}));
        // Replaced while on screen: the new text is said.
        showMessage(screen, QStringLiteral("Tin sau"));
        QCOMPARE(heard.notifications(), (QStringList{text, text, QStringLiteral("Tin sau")}));
        // Once it has gone by itself, the next one appears afresh, said once.
        bar->hide();
        showMessage(screen, text);
        QCOMPARE(heard.notifications().size(), 4);
        // A screen that is gone says nothing.
        screen->hide();
        showMessage(screen, QStringLiteral("Không thấy"));
        QCOMPARE(heard.notifications().size(), 4);
    }
};

QUILVO_TEST_MAIN(TestMessageBar)
#include "tst_message_bar.moc"
