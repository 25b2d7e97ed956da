#include "shell/home_shell.h"

#include "shell/app_context.h"
#include "shell/app_logo.h"
#include "shell/connectivity_chip.h"
#include "shell/empty_state.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quilvo {

const std::array<HomeShell::Tab, 4>& HomeShell::tabs() {
    static const std::array<Tab, 4> all{{
        {"models", QStringLiteral("Mô hình"), "video_library"},
        {"videos", QStringLiteral("Video của tôi"), "movie"},
        {"pricing", QStringLiteral("Bảng giá credit"), "payments"},
        {"account", QStringLiteral("Tài khoản"), "person"},
    }};
    return all;
}

HomeShell::HomeShell(AppContext& context, QString baseUrl, std::optional<QString> cookie,
                     std::function<void()> onSignOut, std::function<void()> onOpenSignIn, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_baseUrl(std::move(baseUrl))
    , m_cookie(std::move(cookie))
    , m_onSignOut(std::move(onSignOut))
    , m_onOpenSignIn(std::move(onOpenSignIn)) {
    setObjectName(QStringLiteral("homeShell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Navigation rail.
    auto* rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("navigationRail"));
    rail->setFixedWidth(120);
    rail->setAttribute(Qt::WA_StyledBackground);
    rail->setStyleSheet(QStringLiteral("QWidget#navigationRail { background: #FFFFFF; }"));
    auto* railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(8, 16, 8, 16);
    railLayout->setSpacing(6);
    railLayout->addWidget(new AppLogo(40, rail), 0, Qt::AlignHCenter);
    railLayout->addSpacing(18);
    for (int i = 0; i < int(tabs().size()); ++i) {
        auto* button = new QToolButton(rail);
        button->setObjectName(QStringLiteral("tab_%1").arg(QLatin1String(tabs()[size_t(i)].key)));
        button->setText(tabs()[size_t(i)].label);
        button->setAccessibleName(tabs()[size_t(i)].label);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedWidth(108);
        button->setFont(themeFont(12));
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        m_tabButtons.append(button);
        railLayout->addWidget(button, 0, Qt::AlignHCenter);
    }
    railLayout->addStretch();
    auto* reload = new QToolButton(rail);
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setIcon(themedIcon(QStringLiteral("refresh"), colors::secondaryText, 24));
    reload->setIconSize(QSize(24, 24));
    reload->setToolTip(QStringLiteral("Tải lại"));
    reload->setAccessibleName(QStringLiteral("Tải lại"));
    reload->setAutoRaise(true);
    reload->setCursor(Qt::PointingHandCursor);
    connect(reload, &QToolButton::clicked, this, &HomeShell::refresh);
    railLayout->addWidget(reload, 0, Qt::AlignHCenter);
    row->addWidget(rail);

    auto* divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #E5E7EB; border: none;"));
    row->addWidget(divider);

    // Main column: header bar, then the page.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("headerBar"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(56);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(24, 0, 24, 0);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_title->setFont(themeFont(17, QFont::ExtraBold));
    headerLayout->addWidget(m_title);
    headerLayout->addStretch();
    headerLayout->addWidget(new ConnectivityChip(m_context.monitor, header));
    column->addWidget(header);
    m_pageArea = new QVBoxLayout;
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pageArea, 1);
    row->addLayout(column, 1);

    showPage();
}

void HomeShell::selectTab(int index) {
    if (index < 0 || index >= int(tabs().size()))
        return;
    m_selectedTab = index;
    showPage();
}

void HomeShell::refresh() {
    ++m_reloadCount;
    showPage();
}

void HomeShell::restyleRail() {
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        const bool selected = i == m_selectedTab;
        QToolButton* button = m_tabButtons[i];
        button->setChecked(selected);
        button->setIcon(themedIcon(QLatin1String(tabs()[size_t(i)].icon),
                                   selected ? colors::accent : colors::secondaryText, 24, selected));
        button->setStyleSheet(
            selected ? QStringLiteral("QToolButton { color: #4F46E5; font-weight: 700; background: #EEF2FF; "
                                      "border: none; border-radius: 12px; padding: 8px 4px; }")
                     : QStringLiteral("QToolButton { color: #6B7280; background: transparent; border: none; "
                                      "border-radius: 12px; padding: 8px 4px; } "
                                      "QToolButton:hover { background: #F3F4F6; }"));
    }
}

void HomeShell::showPage() {
    // The identity (key + reload count) changed: the old page goes with all its state.
    if (m_page)
        m_page->deleteLater();
    const Tab& tab = tabs()[size_t(m_selectedTab)];
    m_title->setText(tab.label);
    restyleRail();
    m_page = createPage(m_selectedTab);
    m_page->setObjectName(QLatin1String(tab.key) + QString::number(m_reloadCount));
    m_pageArea->addWidget(m_page);
    emit pageCreated(m_page->objectName());
}

QWidget* HomeShell::createPage(int tab) {
    // The tabs' own screens are not built yet; each shows an honest placeholder.
    return new EmptyState(QLatin1String(tabs()[size_t(tab)].icon), tabs()[size_t(tab)].label,
                          QStringLiteral("Màn hình này đang được xây dựng."), nullptr, this);
}

} // namespace quilvo
