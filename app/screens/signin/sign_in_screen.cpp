#include "screens/signin/sign_in_screen.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "platform/url_launcher.h"
#include "screens/signin/fade_slide_effect.h"
#include "service/api_client.h"
#include "service/profile_record.h"
#include "service/settings_store.h"
#include "ui/alert_label.h"
#include "ui/app_logo.h"
#include "ui/backdrop.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/page_parts.h"
#include "ui/panel.h"
#include "ui/theme.h"

#include <QAction>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QEasingCurve>
#include <QLabel>
#include <QLineEdit>
#include <QPauseAnimation>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quilvo {

namespace {

constexpr int entranceMs = 420;
constexpr int entranceStepMs = 60;
constexpr int breathMs = 1800;

// Words for an answer the service did give: a wrong password and too many tries have their own
// text, and other codes show the service's message. Failures without an answer are worded in
// signIn().
QString signInError(const ApiError& failure) {
    if (failure.code == 401)
        return QStringLiteral("Sai mật khẩu.");
    if (failure.code == 429)
        return QStringLiteral("Thử quá nhiều lần — chờ 1 phút.");
    return QStringLiteral("Lỗi máy chủ: ") + failure.message;
}

} // namespace

SignInScreen::SignInScreen(SettingsStore& settings, Timings timings, UrlLauncher* launcher, QString baseUrl,
                           QString webSiteUrl, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_timings(timings)
    , m_launcher(launcher)
    , m_baseUrl(std::move(baseUrl))
    , m_webSiteUrl(std::move(webSiteUrl)) {
    setObjectName(QStringLiteral("signInScreen"));

    auto* column = new QWidget;
    column->setFixedWidth(440);
    auto* rows = new QVBoxLayout(column);
    rows->setSpacing(16);
    m_logo = new AppLogo(62, column);
    // The same 1.05 as the peak of the breathing in startAnimations(); a larger peak there needs
    // more room here.
    m_logo->reserveScale(1.05);
    rows->addWidget(m_logo, 0, Qt::AlignHCenter);
    auto* title = plainLabel(QStringLiteral("Đăng nhập Quilvo"), themeFont(23, QFont::Bold), column);
    title->setAlignment(Qt::AlignHCenter);
    rows->addWidget(title);

    // Also creates m_password, m_submit and m_google, so it must run before the tab order is set
    // below.
    QWidget* formPanel = formPanelIn(column);
    rows->addWidget(formPanel);

    auto* browse = new QPushButton(QStringLiteral("Xem công khai mà không đăng nhập →"), column);
    browse->setObjectName(QStringLiteral("continueSignedOut"));
    browse->setFlat(true);
    connect(browse, &QPushButton::clicked, this, &SignInScreen::continueSignedOut);
    rows->addWidget(browse, 0, Qt::AlignHCenter);

    // The order of this list is the order of the entrance. The effects begin at progress 0, so
    // these parts stay invisible until startAnimations() moves them on.
    for (QWidget* part :
         {static_cast<QWidget*>(title), static_cast<QWidget*>(formPanel), static_cast<QWidget*>(browse)}) {
        auto* effect = new FadeSlideEffect(0.06, part);
        part->setGraphicsEffect(effect);
        m_entrance.append(effect);
    }
    // The order is password, sign-in, Google, then the signed-out button, which is also the order
    // from top to bottom.
    setTabOrder(m_password, m_submit);
    setTabOrder(m_submit, m_google);
    setTabOrder(m_google, browse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Backdrop(centredScrollColumn(column), this));
}

QWidget* SignInScreen::formPanelIn(QWidget* column) {
    auto* form = new QWidget;
    auto* formRows = new QVBoxLayout(form);
    formRows->setContentsMargins(0, 0, 0, 0);
    formRows->setSpacing(12);
    m_password = new QLineEdit(form);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setPlaceholderText(QStringLiteral("Mật khẩu"));
    m_password->setAccessibleName(QStringLiteral("Mật khẩu"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;")); // "•"
    // Tells the platform (and its password managers) what the field holds.
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                    Qt::ImhNoAutoUppercase);
    // A button to assistive technology: named.
    m_password
        ->addAction(themedIcon(QStringLiteral("lock"), colors::secondaryText, 20), QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Mật khẩu"));
    connect(m_password, &QLineEdit::returnPressed, this, &SignInScreen::submit);
    formRows->addWidget(m_password);
    m_submit = new BusyButton(QStringLiteral("Đăng nhập"), Qt::white, 17, form);
    m_submit->setBusyLook(QString(), QStringLiteral("Đang đăng nhập…"));
    m_submit->setObjectName(QStringLiteral("signInButton"));
    m_submit->setProperty("primary", true);
    m_submit->setFixedHeight(44);
    m_submit->setFont(themeFont(14, QFont::Bold));
    connect(m_submit, &QPushButton::clicked, this, &SignInScreen::submit);
    formRows->addWidget(m_submit);
    m_error = new AlertLabel(form);
    m_error->setFont(themeFont(12.5));
    m_error->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("signInError"));
    setTextColor(m_error, colors::error);
    m_error->hide();
    formRows->addWidget(m_error);
    m_greeting = plainLabel(QString(), themeFont(13, QFont::DemiBold), form);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    setTextColor(m_greeting, colors::accent);
    m_greeting->hide();
    formRows->addWidget(m_greeting);
    m_google = new QPushButton(themedIcon(QStringLiteral("open_in_new"), colors::accent, 18),
                               QStringLiteral("Đăng nhập với Google"), form);
    m_google->setObjectName(QStringLiteral("googleButton"));
    connect(m_google, &QPushButton::clicked, this, &SignInScreen::openWebLogin);
    formRows->addWidget(m_google);
    return new Panel(form, 20, column);
}

// Asks whether the label itself was hidden, not whether it can be seen, so the answer also holds
// while the screen is not on display.
QString SignInScreen::error() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

QString SignInScreen::greeting() const {
    return m_greeting->isHidden() ? QString() : m_greeting->text();
}

// One value for each part in the order of the entrance, from 0 (not yet visible) to 1 (in place).
QList<qreal> SignInScreen::entranceProgress() const {
    QList<qreal> all;
    for (const FadeSlideEffect* effect : m_entrance)
        all << effect->progress();
    return all;
}

void SignInScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_password->setFocus();
    // The screen can be shown more than once; the focus is set each time, but a second start would
    // add another endless logo animation.
    if (!m_animated) {
        m_animated = true;
        startAnimations();
    }
}

void SignInScreen::startAnimations() {
    // The title, the form and the continue button come in one after the other.
    for (int i = 0; i < m_entrance.size(); ++i) {
        auto* sequence = new QSequentialAnimationGroup(this);
        // The waits are 0, 60 and 120 ms, so the last part is in place after 120 + 420 = 540 ms.
        sequence->addPause(i * entranceStepMs);
        auto* rise = new QVariantAnimation(sequence);
        rise->setStartValue(0.0);
        rise->setEndValue(1.0);
        rise->setDuration(entranceMs);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // A quick start that slows down into place. The segment has to end at (1, 1), the end of
        // the curve.
        curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
        rise->setEasingCurve(curve);
        FadeSlideEffect* effect = m_entrance[i];
        // With the effect as context the connection ends with it, so the function cannot run on a
        // deleted effect.
        connect(rise, &QVariantAnimation::valueChanged, effect,
                [effect](const QVariant& value) { effect->setProgress(value.toReal()); });
        sequence->addAnimation(rise);
        // Each sequence deletes itself and its animation when done; the effect stays at progress 1
        // and draws the part as it is.
        sequence->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The logo breathes for as long as the screen is shown: out and back, each way eased in and
    // out on its own, so that it comes to rest at either end.
    auto* breath = new QSequentialAnimationGroup(this);
    breath->setObjectName(QStringLiteral("logoBreath"));
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    // Two ways of 1800 ms make one breath of 3.6 s. The second ends at the scale where the first
    // begins, so the loop has no jump.
    for (const auto& [from, to] : {std::pair{1.0, 1.05}, std::pair{1.05, 1.0}}) {
        auto* way = new QVariantAnimation(breath);
        way->setStartValue(from);
        way->setEndValue(to);
        way->setDuration(breathMs);
        way->setEasingCurve(easeInOut);
        connect(way, &QVariantAnimation::valueChanged, m_logo,
                [this](const QVariant& value) { m_logo->setScale(value.toReal()); });
        breath->addAnimation(way);
    }
    // -1 repeats without end; the group is a child of the screen and goes with it.
    breath->setLoopCount(-1);
    breath->start();
}

void SignInScreen::submit() {
    // Enter and the button both lead here, and the button is not disabled while busy, so this
    // check is what stops a second sign-in.
    if (m_busy)
        return;
    // Spaces around the password are dropped, and one of spaces alone counts as empty and is not
    // sent.
    const QString password = m_password->text().trimmed();
    if (password.isEmpty()) {
        setError(QStringLiteral("Nhập mật khẩu."));
        return;
    }
    setBusy(true);
    setError(QString());
    // Errors that signIn() does not handle itself end up here and make the form usable again.
    runDetached(signIn(password), lcScreens(), [self = QPointer<SignInScreen>(this)](const QString& text) {
        if (self) {
            self->setBusy(false);
            self->setError(text);
        }
    });
}

// Makes up to three attempts with a pause between them. Only a failure without an answer from the
// service leads to another attempt; an ApiError ends the loop at once.
QCoro::Task<> SignInScreen::signIn(QString password) {
    QPointer<SignInScreen> self = this;
    const QString baseUrl = m_baseUrl;
    const Timings timings = m_timings;
    for (int attempt = 1;; ++attempt) {
        bool tryAgain = false;
        try {
            // No cookie is given, as there is no session yet.
            const QString cookie = co_await ApiClient(baseUrl, std::nullopt, timings).signIn(password);
            if (!self)
                co_return;
            // The password has done its work and is cleared even if complete() fails, so the user
            // then has to type it again.
            m_password->clear();
            // complete() reports its own failures on the form, so a failed profile request does
            // not send the password again.
            co_await complete(cookie);
            co_return;
        } catch (const ApiError& failure) {
            // An answer of the service is never retried.
            if (!self)
                co_return;
            setBusy(false);
            setError(signInError(failure));
            co_return;
        } catch (...) {
            if (!self)
                co_return;
            // The third failure is final: attempts 1 and 2 are followed by a pause, attempt 3 by
            // the message.
            if (attempt >= 3) {
                setBusy(false);
                setError(QStringLiteral("Không kết nối được tới máy chủ — thử lại."));
                co_return;
            }
            // A coroutine may not wait inside a catch block, so the flag carries the decision out
            // to the pause below.
            tryAgain = true;
        }
        if (tryAgain)
            co_await QCoro::sleepFor(timings.signInRetry);
        if (!self)
            co_return;
    }
}

// Turns a cookie into a finished sign-in, or into a message on the form. On success the form stays
// busy to the end, so nothing can be sent during the greeting.
QCoro::Task<> SignInScreen::complete(QString cookie) {
    QPointer<SignInScreen> self = this;
    // What the steps after a wait need, taken now: the screen may be gone by then.
    SettingsStore& settings = m_settings;
    // The trimmed value is the one that is tested, saved and emitted.
    const QString value = cookie.trimmed();
    const QString baseUrl = m_baseUrl;
    const Timings timings = m_timings;
    setBusy(true);
    setError(QString());
    QString failureMessage;
    try {
        // This request is the test of the cookie: if it fails, nothing is saved and no greeting
        // appears.
        const ProfileRecord profile = co_await ApiClient(baseUrl, value, timings).fetchMe();
        co_await settings.saveCookie(value); // only once the service has accepted it
        // Checked after the save, so an accepted cookie is kept even when the screen has gone in
        // the meantime.
        if (!self)
            co_return;
        // The name comes first, then the email, then a general word. Only a missing value is
        // passed over; an empty name is used as it is.
        const QString who = profile.name    ? *profile.name
                            : profile.email ? *profile.email
                                            : QStringLiteral("bạn");
        m_greeting->setText(QStringLiteral("Xin chào ") + who + QStringLiteral(" — ") + profile.credits +
                            QStringLiteral(" credit"));
        m_greeting->show();
        // Leaves the greeting on display for a moment before signedIn() lets the listeners move
        // on.
        co_await QCoro::sleepFor(timings.greeting);
        if (self)
            emit signedIn(value);
        co_return;
    } catch (const ApiError& failure) {
        // Here 401 speaks of the session and not of the password, since it is the cookie that was
        // turned down.
        failureMessage = failure.code == 401 ? QStringLiteral("Phiên không hợp lệ hoặc đã hết hạn.")
                                             : QStringLiteral("Lỗi máy chủ: ") + failure.message;
    } catch (...) {
        failureMessage = QStringLiteral("Không kết nối được tới máy chủ.");
    }
    if (!self)
        co_return;
    setBusy(false);
    setError(failureMessage);
}

void SignInScreen::setBusy(bool busy) {
    m_busy = busy;
    // The sign-in button stays in its colour while busy (the white indicator on it must show) and
    // does nothing then; it holds the focus, which would otherwise jump out of the form when the
    // field is disabled.
    const QWidget* focused = QApplication::focusWidget();
    // Must come before the two widgets are disabled, while the focus is still where the user left
    // it.
    if (busy && (focused == m_password || focused == m_google))
        m_submit->setFocus(Qt::OtherFocusReason);
    // Enabled again before the focus returns below, as a disabled field cannot take it.
    m_password->setEnabled(!busy);
    m_google->setEnabled(!busy);
    m_submit->setBusy(busy);
    // Back to the field for the next try.
    if (!busy && isVisible())
        m_password->setFocus();
}

// An empty text takes the last error away from the field's description, as at the start of each
// try.
void SignInScreen::setError(const QString& text) {
    // Spoken as it appears, and read again with the field it is about.
    m_password->setAccessibleDescription(text);
    m_error->announce(text);
}

void SignInScreen::openWebLogin() {
    // The direct way: no question first, and a clear word when it did not open.
    bool opened = false;
    try {
        // The path is added as it stands, so the site address is expected without a slash at its
        // end. A missing launcher counts as not opened.
        opened = m_launcher && m_launcher->launch(QUrl(m_webSiteUrl + QStringLiteral("/login")),
                                                  UrlLauncher::Mode::platformDefault);
    } catch (...) {
        // A launcher that throws leads to the same message as one that returns false.
        opened = false;
    }
    if (!opened)
        showMessage(this, QStringLiteral("Không mở được trình duyệt"));
}

} // namespace quilvo
