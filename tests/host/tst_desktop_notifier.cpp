// Desktop notifications over a private session bus, to a notification service of the test's own
// that records the calls and sends the activation back.

#include "qt_facilities/freedesktop_notifier.h"
#include "test_main.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace quilvo;

namespace {

constexpr auto busPath = "/org/freedesktop/Notifications";
constexpr auto busInterface = "org.freedesktop.Notifications";

} // namespace

// What a desktop's notification service does, as far as the program uses it.
class RecordingNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Call> calls;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        calls.append({app, summary, body, actions});
        return uint(100 + calls.size());
    }
};

class TestDesktopNotifier : public QObject {
    Q_OBJECT
    QProcess m_daemon;
    QString m_address;

    void send(const char* member, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(busPath), QLatin1String(busInterface),
                                                         QLatin1String(member));
        signal.setArguments(arguments);
        QVERIFY(QDBusConnection(QStringLiteral("service")).send(signal));
    }

private slots:
    void initTestCase() {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY2(m_daemon.waitForReadyRead(10'000), "dbus-daemon did not start");
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void notifiesAndTellsTheActivation() {
        QDBusConnection serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("service"));
        QDBusConnection programBus = QDBusConnection::connectToBus(m_address, QStringLiteral("program"));
        QVERIFY(serviceBus.isConnected() && programBus.isConnected());
        QWidget window;
        FreedesktopNotifier notifier(&window, programBus);

        // No notification service yet: nothing shown, nothing fails.
        int activated = 0;
        notifier.notify(QStringLiteral("Video đã xong"), QStringLiteral("Nhảy theo video"),
                        [&] { ++activated; });
        QTest::qWait(300);

        RecordingNotificationService service;
        QVERIFY(serviceBus.registerService(QLatin1String(busInterface)));
        QVERIFY(serviceBus.registerObject(QLatin1String(busPath), &service, QDBusConnection::ExportAllSlots));
        notifier.notify(QStringLiteral("Video đã xong"), QStringLiteral("Nhảy theo video — chuẩn"),
                        [&] { ++activated; });
        QTRY_COMPARE(service.calls.size(), 1);
        QCOMPARE(service.calls[0].app, QStringLiteral("Quilvo"));
        QCOMPARE(service.calls[0].summary, QStringLiteral("Video đã xong"));
        QCOMPARE(service.calls[0].body, QStringLiteral("Nhảy theo video — chuẩn"));
        QVERIFY(service.calls[0].actions.contains(QStringLiteral("default")));

        // Another notification's activation, or another action, is not ours.
        send("ActionInvoked", {uint(999), QStringLiteral("default")});
        send("ActionInvoked", {uint(101), QStringLiteral("other")});
        QTest::qWait(200);
        QCOMPARE(activated, 0);
        send("ActionInvoked", {uint(101), QStringLiteral("default")});
        QTRY_COMPARE(activated, 1);
        // Once only; a closed notification is forgotten.
        send("ActionInvoked", {uint(101), QStringLiteral("default")});
        notifier.notify(QStringLiteral("Video bị lỗi"), QStringLiteral("Nhảy"), [&] { activated += 10; });
        QTRY_COMPARE(service.calls.size(), 2);
        send("NotificationClosed", {uint(102), uint(2)});
        send("ActionInvoked", {uint(102), QStringLiteral("default")});
        QTest::qWait(200);
        QCOMPARE(activated, 1);
        notifier.requestAttention(); // the taskbar: nothing to see headless, nothing fails

        // A title is text, never markup: as it is for a service that shows bodies as text,
        // escaped for one that reads them as markup.
        const QString title =
            QStringLiteral("<b>Nhảy</b> <a href=\"https://x\">đây</a> <img src=\"/a.png\"/> & co");
        notifier.notify(QStringLiteral("Video đã xong"), title, {});
        QTRY_COMPARE(service.calls.size(), 3);
        QCOMPARE(service.calls[2].body, title);
        service.capabilities << QStringLiteral("body-markup");
        notifier.notify(QStringLiteral("Video đã xong"), title, {});
        QTRY_COMPARE(service.calls.size(), 4);
        QCOMPARE(service.calls[3].body,
                 QStringLiteral("&lt;b&gt;Nhảy&lt;/b&gt; &lt;a href=&quot;https://x&quot;&gt;"
                                "đây&lt;/a&gt; &lt;img src=&quot;/a.png&quot;/&gt; &amp; co"));
    }
};

QUILVO_TEST_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
