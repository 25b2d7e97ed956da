// The pricing tab against the fake service: its cards, "Nạp" and its failures.

#include "fake_platform.h"
#include "fake_service.h"
#include "monitor_fixture.h"
#include "screen_window.h"
#include "screens/pricing/pricing_tab.h"
#include "service/retry_backoff.h"
#include "test_main.h"
#include "test_session.h"
#include "ui/elided_text.h"
#include "ui/lazy_grid.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;
using quilvo::test::FakeLauncher;
using quilvo::test::FakeResponse;
using quilvo::test::q;
using quilvo::test::ScreenWindow;

// Opens the pricing tab signed out against a fake service, and reads its lines by object name and
// its browser calls from a fake launcher. A test sets the answer, and the launcher's behaviour
// where it matters, before it opens the tab, since opening starts the load. Packs and tiers are
// rows of lazily filled lists, so their labels exist only near the viewport and some time after
// the view is shown.
class TestPricingTab : public QObject {
    Q_OBJECT
    std::unique_ptr<quilvo::test::MonitorFixture> m_fx;
    std::unique_ptr<ScreenWindow> m_window;
    // Held by value, with its address given to the tab, so it has to outlive the window; cleanup
    // takes the window down while this object is still alive.
    FakeLauncher m_launcher;

    // The session is given no cookie, so all tests here also show that prices load without signing
    // in.
    PricingTab* openTab(QString baseUrl = {}) {
        m_window = std::make_unique<ScreenWindow>();
        Session& session =
            quilvo::test::sessionFor(m_fx->monitor, quilvo::test::shortTimings(),
                                     baseUrl.isEmpty() ? m_fx->service.baseUrl() : baseUrl, std::nullopt);
        auto* tab = new PricingTab(session, &m_launcher, m_window.get());
        m_window->hold(tab);
        return tab;
    }
    // Returns the texts of labels that exist at this moment; rows not yet made, or already
    // released, are missing from it.
    static QStringList texts(PricingTab* tab, const char* name) {
        QStringList all;
        for (QLabel* label : tab->findChildren<QLabel*>(QLatin1String(name)))
            all << label->text();
        return all;
    }

private slots:
    void init() {
        m_fx = std::make_unique<quilvo::test::MonitorFixture>();
        // Assigning a new value clears the recorded calls and any refusal set by the test before.
        m_launcher = FakeLauncher();
    }
    void cleanup() {
        // The tab goes before the monitor and the service its session works with.
        m_window.reset();
        m_fx.reset();
    }

    void cardsFromTheAnswer() {
        m_fx->service.on(
            "GET", "/api/pricing",
            FakeResponse::json(200, q("{'promoOn':true,'promoDays':3,'packs':[{'credits':100,'vnd':100000},"
                                      "{'credits':500,'vnd':450000}],'tiers':[{'min':500,'gb':10}]}")));
        PricingTab* tab = openTab();
        QCOMPARE(tab->view(), LoadView::busy);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QCOMPARE(texts(tab, "promotionLine"), QStringList{"Ưu đãi nạp: giá 500đ/credit (3 ngày đầu)"});
        // Thousands are grouped with a dot: 450000 reads "450.000đ". Waited for, because the rows
        // come after the view changes.
        QTRY_COMPARE(texts(tab, "packLine"), (QStringList{"100 credit — 100.000đ", "500 credit — 450.000đ"}));
        QCOMPARE(texts(tab, "tierLine"), QStringList{"500+ credit → 10 GB"});

        // Every pack opens the same address, the service's own, in the browser.
        const auto buttons = tab->findChildren<QPushButton*>(QStringLiteral("topUp"));
        QCOMPARE(buttons.size(), 2);
        buttons[0]->click();
        buttons[1]->click();
        // One entry for each click, and both equal: the pack chosen is not part of the address.
        QCOMPARE(m_launcher.opened, (QStringList{m_fx->service.baseUrl(), m_fx->service.baseUrl()}));
        QCOMPARE(m_launcher.modes.constFirst(), UrlLauncher::Mode::externalApplication);
        QVERIFY(m_fx->monitor.online());
    }

    void headerOnlyWithoutPacksOrTiers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("empty arrays") << q("{'packs':[],'tiers':[]}");
        QTest::newRow("absent") << q("{}");
        QTest::newRow("not an object") << q("[]");
    }

    void headerOnlyWithoutPacksOrTiers() {
        QFETCH(QByteArray, answer);
        m_fx->service.on("GET", "/api/pricing", FakeResponse::json(200, answer));
        PricingTab* tab = openTab();
        // The rows of the table end in different views, so this waits for the load to finish
        // either way.
        QTRY_VERIFY(tab->view() != LoadView::busy);
        if (answer.startsWith('[')) {
            // The client itself refuses an answer of another shape (an object is expected).
            QCOMPARE(tab->view(), LoadView::error);
            return;
        }
        QCOMPARE(tab->view(), LoadView::shown);
        QCOMPARE(texts(tab, "promotionLine"), QStringList{"Nạp credit thật qua PayOS"});
        // A list without entries leaves out its whole card, not just the rows.
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("packsCard")));
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("tiersCard")));
    }

    void longListsMakeRowsOnlyNearTheScreen() {
        // The credits come as a string of a million digits, more than any number type holds, so
        // the row has to treat it as text and cut it.
        QByteArray packs = "{\"credits\":\"" + QByteArray(1'000'000, '9') + "\",\"vnd\":1}";
        QByteArray tiers = "{\"min\":1,\"gb\":1}";
        // With the entry set above, each list ends up with 100,000 rows, and the last one carries
        // 99999.
        for (int i = 1; i < 100'000; ++i) {
            packs += ",{\"credits\":" + QByteArray::number(i) + ",\"vnd\":1000}";
            tiers += ",{\"min\":" + QByteArray::number(i) + ",\"gb\":2}";
        }
        m_fx->service.on("GET", "/api/pricing",
                         FakeResponse::json(200, "{\"packs\":[" + packs + "],\"tiers\":[" + tiers + "]}"));
        PricingTab* tab = openTab();
        // Some megabytes of answer, read under the sanitizers on a loaded machine: no figure here.
        QTRY_COMPARE_WITH_TIMEOUT(tab->view(), LoadView::shown, 30'000);
        const auto lists = tab->findChildren<LazyGrid*>();
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0]->count(), 100'000);
        QCOMPARE(lists[1]->count(), 100'000);
        QTRY_VERIFY(!texts(tab, "packLine").isEmpty());
        // The bound is far below the 100,000 packs: only rows near the screen have a button.
        QVERIFY(tab->findChildren<QPushButton*>(QStringLiteral("topUp")).size() < 200);
        QVERIFY(texts(tab, "tierLine").size() < 200);
        const QString first = texts(tab, "packLine").constFirst();
        // The digits are cut to 1001 characters in all; the rest of the line, with a price of 1,
        // stays whole.
        QCOMPARE(first.size(), 1001 + QStringLiteral(" credit — 1đ").size());

        // Scrolled to the end, the last rows are there and the first ones gone.
        auto* area = tab->findChild<QScrollArea*>(QStringLiteral("pricingScroll"));
        // The full range has to be there first: a scroll bar clamps its value to the current
        // maximum, so scrolling too early would stop short of the end.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 100'000);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_VERIFY(texts(tab, "tierLine").contains(QStringLiteral("99999+ credit → 2 GB")));
        QTRY_VERIFY(!texts(tab, "packLine").contains(first)); // released a moment later
        QVERIFY(tab->findChildren<QPushButton*>(QStringLiteral("topUp")).size() < 200);
    }

    void topUpIsSilentWhenNothingCanOpenIt() {
        m_fx->service.on("GET", "/api/pricing",
                         FakeResponse::json(200, q("{'packs':[{'credits':1,'vnd':1000}]}")));
        // Has to be set before the click. The tab asks the launcher first, and on a refusal it
        // makes no attempt to open: one question is recorded and no address.
        m_launcher.allowed = false;
        PricingTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->findChild<QPushButton*>(QStringLiteral("topUp"))->click();
        QCOMPARE(m_launcher.asked.size(), 1);
        QVERIFY(m_launcher.opened.isEmpty());
    }
};

QUILVO_TEST_MAIN(TestPricingTab)
#include "tst_pricing_tab.moc"
