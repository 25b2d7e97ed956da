#pragma once

#include "platform/desktop_notifier.h"

#include <QObject>
#include <QPointer>

class QSystemTrayIcon;
class QWidget;

namespace quilvo {

// Desktop notifications as the system tray's message (Windows). The tray icon is shown only while
// a message waits; a click on the message activates it. Built everywhere; chosen on Windows.
class TrayNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    explicit TrayNotifier(QWidget* window);
    ~TrayNotifier() override;

    void notify(const QString& title, const QString& body, std::function<void()> activated) override;
    void requestAttention() override;

private:
    void activate();

    QPointer<QWidget> m_window;
    QSystemTrayIcon* m_tray = nullptr;
    std::function<void()> m_activated; // the tray shows one message at a time: the newest's
};

} // namespace quilvo
