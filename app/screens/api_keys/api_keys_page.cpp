/*
 * Puts together a page over the shell for making, listing and revoking API keys, and runs the
 * service calls behind it. The constructor stacks a title bar over a scrolling column of panels,
 * and their signals lead to two coroutines, one that creates a key and one that deletes one. Both
 * take a client from the session, wait for the service, and touch the page again only if it still
 * exists. Success ends in a reload of the key list, failure in a message. The list holds the
 * loaded keys and the load's state, which the page passes on.
 */
#include "screens/api_keys/api_keys_page.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "screens/api_keys/key_list.h"
#include "screens/api_keys/revoke_dialog.h"
#include "service/api_client.h"
#include "service/failure_text.h"
#include "service/session.h"
#include "ui/busy_button.h"
#include "ui/elided_text.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/page_parts.h"
#include "ui/panel.h"
#include "ui/pull_to_refresh.h"
#include "ui/selectable_text.h"
#include "ui/spoken_choice.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quilvo {

namespace {

// One entry of the rate limit box: the text shown, as UTF-8, and the number sent to the service
// when it is chosen.
struct LimitChoice {
    const char* label;
    int value;
};
// The default has to stay first: a combo box selects the first item it is given, and createKey
// goes back to index 0 after each key made.
constexpr LimitChoice limitChoices[] = {{"60 req/phút — mặc định", 60},
                                        {"120 req/phút", 120},
                                        {"300 req/phút — cao", 300},
                                        {"600 req/phút — tối đa", 600}};

} // namespace

// The sections are built before the pull gesture is wired, because keysSection makes m_list and
// the connection below needs it.
ApiKeysPage::ApiKeysPage(Session& session, QWidget* parent)
    : CoveringPage(parent)
    , m_session(session) {
    setObjectName(QStringLiteral("apiKeysPage"));
    // Opaque over the shell it covers.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this page's object name, so the background stays off the child widgets;
    // changing one without the other loses it.
    setStyleSheet(
        QStringLiteral("QWidget#apiKeysPage { background: %1; }").arg(colors::pageBackground.name()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(titleBar());

    const ScrollPage scroll = makeScrollPage(this);
    scroll.area->setObjectName(QStringLiteral("apiKeysScroll"));
    QVBoxLayout* column = scroll.column;
    QWidget* page = column->parentWidget();
    column->addWidget(newKeyPanel(page));
    column->addWidget(createForm(page));
    column->addWidget(keysSection(page));
    column->addWidget(footnote(page));
    // Takes the spare height, so the panels stay packed at the top when they are shorter than the
    // window.
    column->addStretch();
    outer->addWidget(scroll.area, 1);

    m_pull = new PullToRefresh(scroll.area);
    connect(m_pull, &PullToRefresh::pulled, this, &ApiKeysPage::reload);
    // Every view but busy ends the pull, so a load that fails releases the gesture as well.
    connect(m_list, &ServiceLoadPage::viewChanged, m_pull, [this](LoadView view) {
        if (view != LoadView::busy)
            m_pull->loadEnded();
    });
}

QWidget* ApiKeysPage::titleBar() {
    const TitleBar titleBar = makeTitleBar(this, 12);
    QToolButton* backButton = iconButton(QStringLiteral("arrow_back"), colors::strongText, 22,
                                         QStringLiteral("Quay lại"), titleBar.bar);
    backButton->setObjectName(QStringLiteral("backButton"));
    connect(backButton, &QToolButton::clicked, this, &ApiKeysPage::back);
    titleBar.row->addWidget(backButton);
    titleBar.row->addWidget(
        plainLabel(QStringLiteral("API key cho dev"), themeFont(17, QFont::ExtraBold), titleBar.bar), 1);
    return titleBar.bar;
}

// Once shown, the panel stays for the life of the page: a second key replaces the first one's text
// in the same box.
QWidget* ApiKeysPage::newKeyPanel(QWidget* page) {
    // Hidden until a key has been created.
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addLayout(iconTitleRow(iconPixmap(QStringLiteral("check_circle"), colors::online, 22),
                                 plainLabel(QStringLiteral("Key mới — copy ngay, không hiện lại"),
                                            themeFont(14, QFont::Bold), inner)));
    // Tab reaches the key, to select and copy it from the keyboard.
    m_newKeyText = new SelectableText(inner);
    m_newKeyText->setObjectName(QStringLiteral("newKeyText"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFontPixels(mono, 12.5);
    m_newKeyText->setFont(mono);
    // Named by the key itself, so a screen reader reads it; what it is, is its description.
    m_newKeyText->setAccessibleDescription(QStringLiteral("Key mới"));
    rows->addWidget(m_newKeyText);
    auto* copy = new QPushButton(themedIcon(QStringLiteral("content_copy"), Qt::white, 18),
                                 QStringLiteral("Copy key"), inner);
    copy->setObjectName(QStringLiteral("copyKey"));
    copy->setProperty("primary", true);
    // The key is copied by selecting it: the button only says so.
    connect(copy, &QPushButton::clicked, this,
            [this] { say(QStringLiteral("Key đã hiện ở khung trên — chọn và copy")); });
    rows->addWidget(copy, 0, Qt::AlignLeft);
    m_newKeyPanel = new Panel(inner, 18, page);
    m_newKeyPanel->hide();
    return m_newKeyPanel;
}

QWidget* ApiKeysPage::createForm(QWidget* page) {
    const Section form = makeSection(QStringLiteral("Tạo key mới"), QString(), page);
    QWidget* inner = form.inner;
    auto* nameLabel = plainLabel(QStringLiteral("Tên key (tùy chọn)"), themeFont(13, QFont::Medium), inner);
    form.rows->addWidget(nameLabel);
    m_name = new QLineEdit(inner);
    m_name->setObjectName(QStringLiteral("keyName"));
    m_name->setPlaceholderText(QStringLiteral("vd: app-mobile, web-khach"));
    // Limits typed and pasted text alike; the trimming in create can only shorten it further.
    m_name->setMaxLength(maxNameLength);
    m_name->setAccessibleName(QStringLiteral("Tên key (tùy chọn)"));
    nameLabel->setBuddy(m_name);
    form.rows->addWidget(m_name);
    auto* limitRow = new QHBoxLayout;
    auto* limitLabel = plainLabel(QStringLiteral("Rate limit:"), themeFont(13), inner);
    setTextColor(limitLabel, colors::secondaryText);
    limitLabel->setWordWrap(false);
    limitRow->addWidget(limitLabel);
    m_limit = new QComboBox(inner);
    m_limit->setObjectName(QStringLiteral("rateLimit"));
    // Linux's screen readers take a combo's name from its text and tell it apart by this
    // description; Windows' take the name set here.
    m_limit->setAccessibleName(QStringLiteral("Rate limit"));
    m_limit->setAccessibleDescription(QStringLiteral("Rate limit"));
    // The number travels as the item's data, so a label can be reworded without changing what is
    // sent.
    for (const LimitChoice& choice : limitChoices)
        m_limit->addItem(QString::fromUtf8(choice.label), choice.value);
    speakChoice(m_limit);
    limitRow->addWidget(m_limit, 1);
    form.rows->addLayout(limitRow);
    m_create = new BusyButton(QStringLiteral("Tạo key"), colors::accent, 16, inner);
    m_create->setObjectName(QStringLiteral("createKey"));
    m_create->setProperty("primary", true);
    m_create->setIcon(themedIcon(QStringLiteral("add"), Qt::white, 18));
    m_create->setBusyLook(QStringLiteral("Đang tạo…"));
    connect(m_create, &QPushButton::clicked, this, &ApiKeysPage::create);
    // Return in the name field bypasses the button, so the button's busy look can't hold back a
    // second request; the flag checked in create does.
    connect(m_name, &QLineEdit::returnPressed, this, &ApiKeysPage::create);
    form.rows->addWidget(m_create);
    return form.panel;
}

QWidget* ApiKeysPage::keysSection(QWidget* page) {
    const Section keys = makeSection(QStringLiteral("Key của bạn"), QString(), page);
    m_list = new KeyList(m_session, keys.inner);
    connect(m_list, &KeyList::revokeRequested, this, &ApiKeysPage::revoke);
    connect(m_list, &ServiceLoadPage::viewChanged, this, &ApiKeysPage::viewChanged);
    keys.rows->addWidget(m_list);
    return keys.panel;
}

QWidget* ApiKeysPage::footnote(QWidget* page) {
    auto* footnote = new ElidedText(
        QStringLiteral("Key dùng credit của tài khoản bạn. Rate limit tính theo từng key — vượt limit "
                       "trả 429 kèm Retry-After."),
        4, 1.5, page);
    footnote->setObjectName(QStringLiteral("keysFootnote"));
    footnote->setFont(themeFont(12.5));
    setTextColor(footnote, colors::secondaryText);
    return footnote;
}

// Only a plain Escape goes back; with a modifier held, or for another key, the base class decides.
void ApiKeysPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        emit back();
    else
        CoveringPage::keyPressEvent(event);
}

// Reads the chosen item's data, not its text: with the third entry selected it gives 300.
int ApiKeysPage::rateLimit() const {
    return m_limit->currentData().toInt();
}

void ApiKeysPage::say(const QString& text) {
    showMessage(this, text);
}

LoadView ApiKeysPage::view() const {
    return m_list->view();
}

const std::vector<ApiKeyRecord>& ApiKeysPage::keys() const {
    return m_list->keys();
}

void ApiKeysPage::reload() {
    m_list->reload();
}

// One creation at a time: a second click or Return while the first request is waiting returns here
// and sends nothing.
void ApiKeysPage::create() {
    if (m_creating)
        return;
    // Set before the coroutine starts, since that runs at once up to its first real wait; set
    // afterwards, it could overwrite the reset of a call that had already ended.
    setCreating(true);
    runDetached(createKey(m_name->text().trimmed(), rateLimit()), lcScreens(), {});
}

// Takes its arguments by value: they have to outlive the caller's temporaries across the wait.
QCoro::Task<> ApiKeysPage::createKey(QString name, int limit) {
    // The page may be destroyed during the wait, so this is checked after it and before any member
    // is used.
    QPointer<ApiKeysPage> self = this;
    try {
        const ApiClient client = m_session.client();
        const QString key = co_await client.createKey(name, limit);
        if (!self)
            co_return;
        // The key goes on screen before the list is loaded again, so it is there to copy whatever
        // becomes of that load.
        showNewKey(key);
        setCreating(false);
        // The form is cleared only after success; a failure leaves the name and limit in place for
        // another try.
        m_name->clear();
        m_limit->setCurrentIndex(0);
        reload();
    } catch (...) {
        if (!self)
            co_return;
        setCreating(false);
        say(failureText(std::current_exception()));
    }
}

// Keeps the flag and the button's look in step; change them only through here.
void ApiKeysPage::setCreating(bool creating) {
    m_creating = creating;
    m_create->setBusy(creating);
}

void ApiKeysPage::showNewKey(const QString& key) {
    // Held by the page only: gone with it. Shown whole, however long: it is the user's secret to
    // copy, not a text of the service's to cut for display.
    m_newKey = key;
    m_newKeyText->setText(key);
    m_newKeyPanel->show();
    // The focus goes to it once it shows (its box comes into view with the next layout): a screen
    // reader reads the key as it appears, ready to select and copy.
    QMetaObject::invokeMethod(
        m_newKeyText,
        [text = m_newKeyText] {
            // This runs from the event loop, when the page may have been hidden; a hidden field is
            // not given the focus. The call is dropped if the field has been destroyed by then.
            if (text->isVisible())
                text->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void ApiKeysPage::revoke(const QString& keyId) {
    auto* dialog = new RevokeDialog(this);
    // The dialog outlives this method, as open() returns at once, so it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The id is copied into the handler because the answer comes after this method has returned.
    // Cancelling also emits the signal, hence the check of the result.
    connect(
        dialog, &QDialog::finished, this,
        [this, keyId](int result) {
            if (result == QDialog::Accepted)
                runDetached(deleteKey(keyId), lcScreens(), {});
        },
        Qt::SingleShotConnection);
    dialog->open();
}

// The row is not removed by hand: the list is loaded again once the service has deleted the key.
// On failure the list stays as it was and only a message appears.
QCoro::Task<> ApiKeysPage::deleteKey(QString keyId) {
    QPointer<ApiKeysPage> self = this;
    try {
        const ApiClient client = m_session.client();
        co_await client.deleteKey(keyId);
        if (self)
            reload();
    } catch (...) {
        if (self)
            say(failureText(std::current_exception()));
    }
}

} // namespace quilvo
