#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace quilvo {

class AppContext;
class Session;

enum class AppStage { checking, offline, login, home, engineSetup };

// The first and only top-level screen: runs the start-up check and shows the screen of the
// current stage (splash, offline, sign-in, home shell or engine setup). It keeps the Session in
// force (the address, the cookie and the job feed of the signed-in user) and makes a new one
// whenever either changes; the screens it makes get the session of their time.
class StartupGate : public QWidget {
    Q_OBJECT
public:
    explicit StartupGate(AppContext& context, QWidget* parent = nullptr);

    AppStage stage() const { return m_stage; }
    // The address and cookie in force: the session's; the built-in address before the first check.
    QString baseUrl() const;
    std::optional<QString> cookie() const;
    QWidget* currentScreen() const { return m_screen; }
    // The session of the address and cookie in force; none before the first check has ended.
    Session* session() const { return m_session; }

    // Runs once when the gate is first shown, and again on every retry.
    QCoro::Task<> runStartupCheck();
    bool checkRunning() const { return m_checkRunning; }

    // The actions handed to the screens. A retry while a check runs does nothing.
    void onRetry();
    void onSignedIn(const QString& value);
    void onContinueSignedOut();
    QCoro::Task<> onSignOut();
    void onOpenSignIn();
    QCoro::Task<> onFinished();

signals:
    void stageChanged(AppStage stage);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setStage(AppStage stage);
    // The address and cookie in force change: the screens made from now on get a new session.
    void useSession(QString baseUrl, std::optional<QString> cookie);
    // Starts a task that runs on by itself; what it throws is logged and shown as a message.
    void runAction(QCoro::Task<> task);

    AppContext& m_context;
    AppStage m_stage = AppStage::checking;
    QPointer<QWidget> m_screen;
    Session* m_session = nullptr;
    QList<Session*> m_retired; // go after the screen made with them
    bool m_shownOnce = false;
    bool m_checkRunning = false;
};

} // namespace quilvo
