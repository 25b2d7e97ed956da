#pragma once

#include "core/timings.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quilvo {

class AlertLabel;
class AppLogo;
class FadeSlideEffect;
class SettingsStore;
class BusyButton;
class UrlLauncher;

// "Đăng nhập Quilvo": the password sign-in. A good password gives a session cookie, which is
// checked with fetchMe, stored, greeted for a moment and handed to the start-up gate. The
// password itself is never kept, logged or shown.
class SignInScreen : public QWidget {
    Q_OBJECT
public:
    SignInScreen(SettingsStore& settings, Timings timings, UrlLauncher* launcher, QString baseUrl,
                 QString webSiteUrl, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const;
    QString greeting() const;
    // The entrance of the title, the form and the continue button: 0 (hidden) to 1 (in place).
    QList<qreal> entranceProgress() const;

    void submit();

signals:
    // The service accepted this session cookie (stored already).
    void signedIn(const QString& cookie);
    // The user wants to go on without signing in.
    void continueSignedOut();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The password, the sign-in button, the error and greeting lines and the web sign-in, in
    // their panel.
    QWidget* formPanelIn(QWidget* column);
    QCoro::Task<> signIn(QString password);
    QCoro::Task<> complete(QString cookie);
    void setBusy(bool busy);
    void setError(const QString& text);
    void openWebLogin();
    void startAnimations();

    SettingsStore& m_settings;
    Timings m_timings;
    UrlLauncher* m_launcher;
    QString m_baseUrl;
    QString m_webSiteUrl;
    bool m_busy = false;
    bool m_animated = false;

    AppLogo* m_logo = nullptr;
    QLineEdit* m_password = nullptr;
    BusyButton* m_submit = nullptr;
    AlertLabel* m_error = nullptr;
    QLabel* m_greeting = nullptr;
    QPushButton* m_google = nullptr;
    QList<FadeSlideEffect*> m_entrance;
};

} // namespace quilvo
