/*
 * Builds the price page from the service's price list: a header with the credit price and the
 * promotion, then the top-up packs and the storage tiers. fetch() waits for the list and returns a
 * function that hands it to contentFor(), which moves the packs and tiers into lazy grids. Each
 * pack's button goes to openTopUp(), which opens the session's base address through the launcher.
 */
#include "screens/pricing/pricing_tab.h"

#include "screens/common/open_address.h"
#include "service/api_client.h"
#include "service/pricing_record.h"
#include "service/session.h"
#include "ui/icons.h"
#include "ui/lazy_grid.h"
#include "ui/page_parts.h"
#include "ui/panel.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quilvo {

PricingTab::PricingTab(Session& session, UrlLauncher* launcher, QWidget* parent)
    : ServiceLoadPage(LoadRules{}, session, parent)
    , m_launcher(launcher) {
    // Started once m_launcher is set and this class's own fetch() can be reached by a virtual
    // call.
    start();
}

QCoro::Task<ServiceLoadPage::Show> PricingTab::fetch(const ApiClient& client) {
    PricingRecord pricing = co_await client.fetchPricing();
    // Mutable, as the record is moved on into contentFor(); the function is good for one call.
    co_return [this, pricing = std::move(pricing)]() mutable { return contentFor(std::move(pricing)); };
}

QWidget* PricingTab::contentFor(PricingRecord pricing) {
    const ScrollPage scroll = makeScrollPage(this);
    scroll.area->setObjectName(QStringLiteral("pricingScroll"));
    QVBoxLayout* column = scroll.column;
    QWidget* page = column->parentWidget();

    // Header: the fixed price of a credit and the promotion line.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(14);
    auto* icon = new QLabel(header);
    icon->setPixmap(iconPixmap(QStringLiteral("payments"), colors::accent, 28));
    headerRow->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // This price is fixed text and does not come from the price list, so a new price has to be
    // changed here.
    texts->addWidget(
        plainLabel(QStringLiteral("1 credit = 1.000đ"), themeFont(16.5, QFont::ExtraBold), header));
    // Reads the whole record, so it comes before the packs and tiers are moved out of it below.
    auto* promotion = plainLabel(promotionLine(pricing), themeFont(13), header);
    promotion->setObjectName(QStringLiteral("promotionLine"));
    setTextColor(promotion, colors::secondaryText);
    texts->addWidget(promotion);
    headerRow->addLayout(texts, 1);
    column->addWidget(new Panel(header, 18, page));

    // An empty list leaves out the whole section, title included, and not just its rows.
    if (!pricing.packs.empty()) {
        // The section's content is named; the panel keeps its own name, which its style follows.
        const Section packs =
            makeSection(QStringLiteral("Gói nạp credit"), QStringLiteral("packsCard"), page);
        // Rows are made as they come near the screen: an answer may list thousands of packs.
        auto* list = new LazyGrid(10, packs.panel);
        list->setAccessibleName(QStringLiteral("Gói nạp credit"));
        // The grid keeps the packs and calls back for a row later, so the function must not refer
        // to the local record.
        list->setItems(std::move(pricing.packs), [this](const PricingPack& pack) { return packRow(pack); });
        packs.rows->addWidget(list);
        column->addWidget(packs.panel);
    }
    if (!pricing.tiers.empty()) {
        const Section tiers =
            makeSection(QStringLiteral("Cloud theo tổng nạp"), QStringLiteral("tiersCard"), page);
        auto* list = new LazyGrid(10, tiers.panel);
        list->setFocusPolicy(Qt::NoFocus); // lines to read, nothing to press
        list->setAccessibleName(QStringLiteral("Cloud theo tổng nạp"));
        list->setItems(std::move(pricing.tiers), [](const PricingTier& tier) {
            auto* text = plainLabel(tierLine(tier), themeFont(13.5), nullptr);
            text->setObjectName(QStringLiteral("tierLine"));
            return text;
        });
        tiers.rows->addWidget(list);
        column->addWidget(tiers.panel);
    }
    column->addStretch();
    return scroll.area;
}

// Makes one line of the pack list: the text takes all the spare width, which puts the button at
// the right edge.
QWidget* PricingTab::packRow(const PricingPack& pack) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = plainLabel(packLine(pack), themeFont(14), row);
    text->setObjectName(QStringLiteral("packLine"));
    line->addWidget(text, 1);
    auto* topUp = new QPushButton(QStringLiteral("Nạp"), row);
    topUp->setObjectName(QStringLiteral("topUp"));
    topUp->setFont(themeFont(13, QFont::DemiBold));
    // The buttons all show the same word, so the spoken name adds the pack to tell them apart.
    topUp->setAccessibleName(QStringLiteral("Nạp ") + packLine(pack));
    // The pack is not passed on: every button opens the same address.
    connect(topUp, &QPushButton::clicked, this, &PricingTab::openTopUp);
    line->addWidget(topUp);
    return row;
}

void PricingTab::openTopUp() {
    // The address is read from the session at the click, not kept from when the page was built.
    openLeniently(m_launcher, session().baseUrl());
}

} // namespace quilvo
