/*
 * Shows a message from a tray icon and runs its callback when the message or the icon is clicked.
 * The icon is made on first use and then reused. One callback is held at a time, so a newer
 * message replaces that of an older one.
 */
#include "qt_facilities/tray_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <utility>

namespace quilvo {

TrayNotifier::TrayNotifier(QWidget* window)
    : m_window(window) {}

TrayNotifier::~TrayNotifier() {
    // Made without a parent, so it is deleted here; null when nothing was shown.
    delete m_tray;
}

void TrayNotifier::notify(const QString& title, const QString& body, std::function<void()> activated) {
    // No tray on this desktop: only the taskbar's attention remains.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon());
        m_tray->setToolTip(QStringLiteral("Quilvo"));
        // The message, or the icon it came from.
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TrayNotifier::activate);
        connect(m_tray, &QSystemTrayIcon::activated, this, &TrayNotifier::activate);
    }
    m_activated = std::move(activated);
    m_tray->show();
    m_tray->showMessage(title, body, QSystemTrayIcon::Information);
}

void TrayNotifier::activate() {
    m_tray->hide();
    // Emptied before the call, so a second click signal finds nothing to run.
    if (std::function<void()> activated = std::exchange(m_activated, {}))
        activated();
}

void TrayNotifier::requestAttention() {
    if (m_window)
        QApplication::alert(m_window);
}

} // namespace quilvo
