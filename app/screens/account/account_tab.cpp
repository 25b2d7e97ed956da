/*
 * Shows one view at a time in a single layout slot: spinner, error, profile or signed-out panel.
 * reload() puts up the spinner and starts loadProfile(), which awaits the profile and ends in one
 * of the other views; each of them goes through setContent(), which swaps the widget and reports
 * the change. A load counter keeps a late reply from replacing the view of a newer load. The tab
 * never changes the session itself: signing in, signing out and the keys page are only requested
 * by signal. The session is held by reference and must outlive the tab.
 */
#include "screens/account/account_tab.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "screens/common/open_address.h"
#include "service/api_client.h"
#include "service/failure_text.h"
#include "service/session.h"
#include "ui/icons.h"
#include "ui/page_parts.h"
#include "ui/panel.h"
#include "ui/pill.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quilvo {

namespace {

// The round avatar with the user's initial.
class Avatar : public QWidget {
public:
    Avatar(QString initial, QWidget* parent)
        : QWidget(parent)
        , m_initial(std::move(initial)) {
        setFixedSize(52, 52);
        setAccessibleName(m_initial);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A copy of the accent colour, because the alpha is changed: the disc is drawn at 12%
        // opacity, the letter on it in the full accent.
        QColor behind = colors::accent;
        behind.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(behind);
        painter.drawEllipse(rect());
        // drawText uses the pen, which was switched off above to keep the disc free of an outline.
        painter.setPen(colors::accent);
        painter.setFont(themeFont(20, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
};

// A filled button gets a white icon and the "primary" property, the others an accent-coloured
// icon. The property is set before the button is first shown, so a style sheet rule that selects
// on it applies from the start.
QPushButton* button(const QString& icon, const QString& text, bool filled, QWidget* parent) {
    auto* push =
        new QPushButton(themedIcon(icon, filled ? QColor(Qt::white) : colors::accent, 18), text, parent);
    if (filled)
        push->setProperty("primary", true);
    return push;
}

} // namespace

AccountTab::AccountTab(Session& session, UrlLauncher* launcher, QString webSiteUrl, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_launcher(launcher)
    , m_webSiteUrl(std::move(webSiteUrl)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Either branch calls setContent() inside the constructor, before anyone can connect to
    // viewChanged, so the owner has to read the first view from view().
    if (m_session.signedIn())
        reload();
    else
        showSignedOut(QStringLiteral("Bạn chưa đăng nhập"), View::signedOut);
}

void AccountTab::reload() {
    // Each load takes a new number, which makes the earlier ones stale. If load 1 is still waiting
    // when the user retries, m_loads becomes 2 and the reply to load 1 is dropped, since 1 is no
    // longer current.
    const int generation = ++m_loads;
    auto* spinner = new Spinner(28, 3, colors::accent);
    // The spinner goes up before the load starts: a QCoro task runs at once up to its first
    // suspension, so a load that failed early would otherwise have its error view covered by the
    // spinner.
    setContent(centredIn(spinner, this), View::busy);
    // loadProfile() turns failures into views itself, so this handler is for what escapes it. It
    // may run after the tab is gone, hence the guarded pointer.
    runDetached(loadProfile(generation), lcScreens(),
                [self = QPointer<AccountTab>(this)](const QString& text) {
                    if (self)
                        self->showError(text);
                });
}

QCoro::Task<> AccountTab::loadProfile(int generation) {
    QPointer<AccountTab> self = this;
    // To be asked after every suspension, before a member is touched: the tab may have been
    // destroyed or a newer load started. `self` is tested first, because reading m_loads needs a
    // living tab.
    auto current = [&] { return self && generation == self->m_loads; };
    try {
        const ApiClient client = m_session.client();
        const ProfileRecord profile = co_await client.fetchMe();
        if (current())
            showProfile(profile);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!current())
            co_return;
        // Code 401 means the service no longer accepts the session, so the user is led to sign in
        // again; a retry would not help. Other failures get the error view, which offers the
        // retry.
        if (apiErrorCode(failure) == 401)
            showSignedOut(QStringLiteral("Phiên đăng nhập đã hết hạn."), View::expired);
        else
            showError(failureText(failure));
    }
}

void AccountTab::setContent(QWidget* content, View view) {
    // Deleted later, not at once: the call can come from a click inside the old content, such as
    // the retry button of the error view, whose handler is still running.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content);
    // At once, not when the layout gets round to it: the view it reports is the one on show.
    content->show();
    // Stored before the signal goes out, so a slot that calls view() already gets the new one.
    m_view = view;
    emit viewChanged(view);
}

// Serves both signedOut and expired: the two differ only in the title and in the view reported.
void AccountTab::showSignedOut(const QString& title, View view) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setSpacing(12);
    auto* icon = new QLabel(inner);
    icon->setPixmap(iconPixmap(QStringLiteral("person"), colors::accent, 44));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading = plainLabel(title, themeFont(17, QFont::Bold), inner);
    heading->setObjectName(QStringLiteral("accountTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto* explanation =
        plainLabel(QStringLiteral("Mở trang web để đăng nhập, rồi lấy cookie phiên \"quilvo_auth\" (F12 → "
                                  "Application → Cookies) và dán vào app.\nDanh sách mô hình và bảng giá vẫn "
                                  "xem được khi chưa đăng nhập."),
                   themeFont(13), inner);
    explanation->setObjectName(QStringLiteral("accountExplanation"));
    explanation->setAlignment(Qt::AlignHCenter);
    setTextColor(explanation, colors::secondaryText);
    column->addWidget(explanation);
    auto* signIn = button(QStringLiteral("login"), QStringLiteral("Đăng nhập bằng cookie"), true, inner);
    signIn->setObjectName(QStringLiteral("openSignIn"));
    connect(signIn, &QPushButton::clicked, this, &AccountTab::signInRequested);
    column->addWidget(signIn);
    auto* web = button(QStringLiteral("open_in_new"), QStringLiteral("Đăng nhập trên web"), false, inner);
    web->setObjectName(QStringLiteral("webSignIn"));
    web->setFlat(true);
    // "/login" is appended as plain text, so m_webSiteUrl has to come without a trailing slash.
    connect(web, &QPushButton::clicked, this,
            [this] { openLeniently(m_launcher, m_webSiteUrl + QStringLiteral("/login")); });
    column->addWidget(web);

    QWidget* box = centredPanel(new Panel(inner, 24), 460, this);
    setContent(box, view);
}

void AccountTab::showProfile(const ProfileRecord& profile) {
    const ScrollPage scroll = makeScrollPage(this);
    QVBoxLayout* column = scroll.column;
    QWidget* page = column->parentWidget();

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(14);
    headerRow->addWidget(new Avatar(profile.initial(), header));
    auto* names = new QVBoxLayout;
    auto* name = plainLabel(profile.headerName(), themeFont(17, QFont::Bold), header);
    name->setObjectName(QStringLiteral("profileName"));
    names->addWidget(name);
    // A profile without an e-mail keeps its label, with empty text.
    auto* email = plainLabel(profile.email.value_or(QString()), themeFont(13), header);
    email->setObjectName(QStringLiteral("profileEmail"));
    setTextColor(email, colors::secondaryText);
    names->addWidget(email);
    headerRow->addLayout(names, 1);
    auto* credits = new Pill(profile.credits + QStringLiteral(" credit"), colors::accent, true, header);
    credits->setObjectName(QStringLiteral("profileCredits"));
    headerRow->addWidget(credits);
    column->addWidget(new Panel(header, 18, page));

    auto* details = new QWidget;
    auto* detailRows = new QVBoxLayout(details);
    detailRows->setContentsMargins(0, 0, 0, 0);
    detailRows->setSpacing(10);
    const auto entries = profile.rows();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Dividers stand between rows only: three entries get two, and none comes before the
        // first.
        if (i > 0) {
            detailRows->addWidget(divider(Qt::Horizontal, details));
        }
        auto* row = new QHBoxLayout;
        auto* label = plainLabel(entries[i].first, themeFont(13), details);
        // The same width for every caption lines the values up in one column.
        label->setFixedWidth(150);
        setTextColor(label, colors::secondaryText);
        row->addWidget(label);
        auto* value = plainLabel(entries[i].second, themeFont(13.5, QFont::DemiBold), details);
        value->setObjectName(QStringLiteral("profileValue"));
        // Joins caption and value, so that a screen reader landing on the value also says what it
        // belongs to.
        value->setAccessibleName(entries[i].first + QStringLiteral(": ") + entries[i].second);
        row->addWidget(value, 1);
        detailRows->addLayout(row);
    }
    column->addWidget(new Panel(details, 18, page));

    auto* keys = button(QStringLiteral("key"), QStringLiteral("API key cho dev"), false, page);
    keys->setObjectName(QStringLiteral("openApiKeys"));
    connect(keys, &QPushButton::clicked, this, &AccountTab::openApiKeys);
    column->addWidget(keys);
    auto* actions = new QHBoxLayout;
    auto* web = button(QStringLiteral("language"), QStringLiteral("Mở trang web"), false, page);
    web->setObjectName(QStringLiteral("openWebSite"));
    // The address is read from the session on each click, not fixed when the profile is built.
    connect(web, &QPushButton::clicked, this, [this] { openLeniently(m_launcher, m_session.baseUrl()); });
    actions->addWidget(web, 1);
    auto* signOut = button(QStringLiteral("logout"), QStringLiteral("Đăng xuất"), true, page);
    signOut->setObjectName(QStringLiteral("signOut"));
    connect(signOut, &QPushButton::clicked, this, &AccountTab::signOutRequested);
    actions->addWidget(signOut, 1);
    column->addLayout(actions);
    column->addStretch();
    setContent(scroll.area, View::shown);
}

void AccountTab::showError(const QString& text) {
    setContent(errorView(
                   text, [this] { reload(); }, this),
               View::error);
}

} // namespace quilvo
