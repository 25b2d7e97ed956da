/*
 * Shows a desktop notification over D-Bus and runs a callback when the user clicks it. A request
 * takes two asynchronous calls: the first asks whether the service reads bodies as markup, the
 * second sends the text and brings back an id. The callback then waits in m_waiting under that id
 * until an ActionInvoked signal runs it or a NotificationClosed signal drops it. If either call
 * fails, the request ends with a log line and the callback is not run.
 */
#include "qt_facilities/freedesktop_notifier.h"

#include "host_logging.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QWidget>

namespace quilvo {

namespace {

constexpr auto service = "org.freedesktop.Notifications";
constexpr auto path = "/org/freedesktop/Notifications";
constexpr auto interface = "org.freedesktop.Notifications";

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QWidget* window, QDBusConnection bus)
    : m_window(window)
    , m_bus(std::move(bus)) {
    // The empty service name accepts the signal from whichever sender; path, interface and signal
    // name do the selecting.
    m_bus.connect(QString(), QLatin1String(path), QLatin1String(interface), QStringLiteral("ActionInvoked"),
                  this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString(), QLatin1String(path), QLatin1String(interface),
                  QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void FreedesktopNotifier::notify(const QString& title, const QString& body, std::function<void()> activated) {
    if (!m_bus.isConnected())
        return;
    // A service that reads bodies as markup would act on a title's "<a href>" or "<img>": ask
    // first, and escape the body for such a service (others show it as it is).
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                       QStringLiteral("GetCapabilities"));
    // The watcher is a child of this object, and the handler is bound to it too, so a reply that
    // comes after its destruction runs nothing.
    auto* asked = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this,
            [this, asked, title, body, activated = std::move(activated)]() mutable {
                asked->deleteLater();
                const QDBusPendingReply<QStringList> capabilities = *asked;
                if (capabilities.isError()) {
                    // No notification service: the taskbar's attention is what remains.
                    qCInfo(lcHost, "no desktop notification: %s",
                           qUtf8Printable(capabilities.error().message()));
                    return;
                }
                const bool markup = capabilities.value().contains(QStringLiteral("body-markup"));
                // A body of "A & B" goes out as "A &amp; B" to a service with body-markup, and
                // unchanged to others.
                show(title, markup ? body.toHtmlEscaped() : body, std::move(activated));
            });
}

// Id 0 asks for a new notification instead of replacing an earlier one, and the timeout of -1
// leaves its duration to the service.
void FreedesktopNotifier::show(const QString& title, const QString& body, std::function<void()> activated) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                       QLatin1String(interface), QStringLiteral("Notify"));
    // The default action is what a click on the notification does.
    call << QStringLiteral("Quilvo") << uint(0) << QStringLiteral("video-x-generic") << title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Xem")}
         << QVariantMap{{QStringLiteral("category"), QStringLiteral("transfer.complete")}} << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, activated = std::move(activated)] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    qCInfo(lcHost, "no desktop notification: %s", qUtf8Printable(reply.error().message()));
                    return;
                }
                // The id is known only from this reply, so a click can be matched to its callback
                // from here on.
                m_waiting.insert(reply.value(), activated);
            });
}

void FreedesktopNotifier::requestAttention() {
    if (m_window)
        QApplication::alert(m_window->window());
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& action) {
    const auto found = m_waiting.find(id);
    if (found == m_waiting.end() || action != QLatin1String("default"))
        return;
    // Copied and erased before it is called: the callback runs at most once, and it may lead to
    // changes in m_waiting without upsetting the iterator.
    const std::function<void()> activated = found.value();
    m_waiting.erase(found);
    if (activated)
        activated();
}

// Releases the callback of a notification closed without a click. After a click the entry is
// already gone and the removal does nothing.
void FreedesktopNotifier::onClosed(uint id, uint) {
    m_waiting.remove(id);
}

} // namespace quilvo
