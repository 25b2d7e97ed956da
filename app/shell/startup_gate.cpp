#include "shell/startup_gate.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "screens/engine_setup/engine_setup_screen.h"
#include "screens/signin/sign_in_screen.h"
#include "service/api_client.h"
#include "service/session.h"
#include "shell/app_context.h"
#include "shell/home_shell.h"
#include "shell/offline_screen.h"
#include "shell/splash_screen.h"
#include "ui/covering_page.h"
#include "ui/message_bar.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace quilvo {

namespace {
const char* stageName(AppStage stage) {
    switch (stage) {
    case AppStage::checking:
        return "checking";
    case AppStage::offline:
        return "offline";
    case AppStage::login:
        return "login";
    case AppStage::home:
        return "home";
    case AppStage::engineSetup:
        return "engineSetup";
    }
    return "?";
}

bool present(const std::optional<QString>& cookie) {
    return cookie && !cookie->isEmpty();
}
} // namespace

StartupGate::StartupGate(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setStage(AppStage::checking);
}

QString StartupGate::baseUrl() const {
    return m_session ? m_session->baseUrl() : m_context.build.defaultBaseUrl;
}

std::optional<QString> StartupGate::cookie() const {
    return m_session ? m_session->cookie() : std::nullopt;
}

void StartupGate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The splash minimum counts from the moment the user can see it: the window's first frame.
    if (!m_shownOnce) {
        m_shownOnce = true;
        runAction(runStartupCheck());
    }
}

void StartupGate::runAction(QCoro::Task<> task) {
    runDetached(std::move(task), lcShell(), [self = QPointer<StartupGate>(this)](const QString& text) {
        if (self)
            showMessage(self, text);
    });
}

void StartupGate::setStage(AppStage stage) {
    // A new stage replaces the whole screen; the old one goes with its timers and pending work.
    if (m_screen && m_stage == stage && stage == AppStage::checking)
        return;
    m_stage = stage;
    qCDebug(lcShell) << "stage" << stageName(stage);
    if (m_screen)
        m_screen->deleteLater();
    // Posted after the screen's deletion: nothing of a screen ever outlives its session.
    for (Session* retired : std::exchange(m_retired, {}))
        retired->deleteLater();
    QWidget* screen = nullptr;
    switch (stage) {
    case AppStage::checking:
        screen = new SplashScreen(this);
        break;
    case AppStage::offline: {
        auto* offline = new OfflineScreen(m_context.monitor, baseUrl(), this);
        connect(offline, &OfflineScreen::retryRequested, this, &StartupGate::onRetry);
        screen = offline;
        break;
    }
    case AppStage::login: {
        auto* signIn = new SignInScreen(m_context.settings, m_context.timings, m_context.platform.urlLauncher,
                                        baseUrl(), m_context.build.webSiteUrl, this);
        connect(signIn, &SignInScreen::signedIn, this, &StartupGate::onSignedIn);
        connect(signIn, &SignInScreen::continueSignedOut, this, &StartupGate::onContinueSignedOut);
        screen = signIn;
        break;
    }
    case AppStage::home: {
        if (!m_session)
            useSession(baseUrl(), std::nullopt);
        auto* home = new HomeShell(m_context, *m_session, this);
        connect(home, &HomeShell::signOutRequested, this, [this] { runAction(onSignOut()); });
        connect(home, &HomeShell::signInRequested, this, &StartupGate::onOpenSignIn);
        screen = home;
        break;
    }
    case AppStage::engineSetup: {
        auto* setup = new EngineSetupScreen(m_context.engine, m_context.build, m_context.timings, this);
        connect(setup, &EngineSetupScreen::finished, this, [this] { runAction(onFinished()); });
        screen = setup;
        break;
    }
    }
    layout()->addWidget(screen);
    m_screen = screen;
    // Before the gate is first shown, the screen shows with it: showing it now would lay it out
    // (and measure its text) once for nothing.
    if (isVisible())
        screen->show();
    // A screen that does not place the focus itself starts on its first control, so the keyboard
    // and a screen reader begin somewhere (the old screen's control goes with it).
    QMetaObject::invokeMethod(
        screen,
        [screen] {
            const QWidget* focused = screen->window()->focusWidget();
            if (screen->isVisible() && !(focused && screen->isAncestorOf(focused)))
                focusFirstControl(screen);
        },
        Qt::QueuedConnection);
    emit stageChanged(stage);
}

QCoro::Task<> StartupGate::runStartupCheck() {
    QPointer<StartupGate> self = this;
    QElapsedTimer started;
    started.start();
    m_checkRunning = true;
    const auto finished = qScopeGuard([self] {
        if (self)
            self->m_checkRunning = false;
    });
    setStage(AppStage::checking);

    AppContext& context = m_context;
    // The first request would otherwise start TLS on this thread and hold the window for it.
    co_await context.tlsReady;
    if (!self)
        co_return;
    const QString baseUrl = co_await context.settings.readBaseUrl();
    const std::optional<QString> cookie = co_await context.settings.readCookie();
    // Named, not a temporary: GCC 12 mishandles temporaries with destructors inside co_await.
    const ApiClient client(baseUrl, cookie, context.timings);
    const bool answered = co_await client.ping();

    const auto remaining = context.timings.splashMinimum - Millis(started.elapsed());
    if (remaining > Millis::zero()) {
        // A precise timer: a coarse one may fire a little early, and the splash minimum is a minimum.
        QTimer pause;
        pause.setTimerType(Qt::PreciseTimer);
        pause.setSingleShot(true);
        pause.start(remaining);
        co_await &pause;
    }
    if (!self)
        co_return;
    useSession(baseUrl, cookie);

    if (!answered) {
        context.monitor.markOffline();
        setStage(AppStage::offline);
        co_return;
    }
    context.monitor.markOnline();
    AppStage candidate = AppStage::home;

    const bool installed = co_await context.engine.isEngineInstalled();
    if (!self)
        co_return;

    // The engine is offered only to a user whose session the service has just accepted.
    if (!installed && present(cookie)) {
        try {
            co_await client.fetchMe();
            const std::optional<bool> skip = co_await context.settings.readEngineSkip();
            if (skip != std::optional<bool>(true))
                candidate = AppStage::engineSetup;
        } catch (...) {
            // Any failure here keeps the home candidate; the session check below decides.
        }
        if (!self)
            co_return;
    }

    if (candidate != AppStage::engineSetup && present(cookie)) {
        try {
            co_await client.fetchMe();
        } catch (const ApiError& error) {
            if (error.code == 401)
                candidate = AppStage::login;
        } catch (...) {
        }
        if (candidate == AppStage::login) {
            co_await context.settings.clearCookie();
            if (!self)
                co_return;
            useSession(baseUrl, std::nullopt);
        }
    }

    if (!self)
        co_return;
    setStage(candidate);
}

void StartupGate::onRetry() {
    // A second press before the offline screen has gone must not start a second check.
    if (m_checkRunning)
        return;
    runAction(runStartupCheck());
}

void StartupGate::useSession(QString baseUrl, std::optional<QString> cookie) {
    if (m_session)
        m_retired.append(m_session);
    m_session =
        new Session(m_context.monitor, m_context.timings, std::move(baseUrl), std::move(cookie), this);
}

void StartupGate::onSignedIn(const QString& value) {
    useSession(baseUrl(), value);
    setStage(AppStage::home);
}

void StartupGate::onContinueSignedOut() {
    useSession(baseUrl(), std::nullopt);
    setStage(AppStage::home);
}

QCoro::Task<> StartupGate::onSignOut() {
    QPointer<StartupGate> self = this;
    co_await m_context.settings.clearCookie();
    if (!self)
        co_return;
    useSession(baseUrl(), std::nullopt);
    setStage(AppStage::login);
}

void StartupGate::onOpenSignIn() {
    // A fresh session of the same user for the sign-in page: the home shell's goes with it, and
    // its job feed with it (behind this page nobody would be told of a job that ends).
    useSession(baseUrl(), cookie());
    setStage(AppStage::login);
}

QCoro::Task<> StartupGate::onFinished() {
    QPointer<StartupGate> self = this;
    co_await m_context.settings.setEngineSkip();
    if (!self)
        co_return;
    setStage(AppStage::home);
}

} // namespace quilvo
