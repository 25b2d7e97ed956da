#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quilvo {

// Desktop notifications through the desktop's notification service on the session bus
// (org.freedesktop.Notifications), with a default action that activates them.
class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    FreedesktopNotifier(QWidget* window, QDBusConnection bus = QDBusConnection::sessionBus());

    void notify(const QString& title, const QString& body, std::function<void()> activated) override;
    void requestAttention() override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    void show(const QString& title, const QString& body, std::function<void()> activated);

    QPointer<QWidget> m_window;
    QDBusConnection m_bus;
    QHash<uint, std::function<void()>> m_waiting; // shown notifications by their id
};

} // namespace quilvo
