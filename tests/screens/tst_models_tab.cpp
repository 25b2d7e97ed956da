// The models tab against the fake service: its views, the cards, the grid's shape, reloads and
// the retry schedule, and the way to the create-video dialog.

#include "announcements.h"
#include "fake_service.h"
#include "monitor_fixture.h"
#include "screen_window.h"
#include "screens/create_video/create_video_dialog.h"
#include "screens/models/card_grid.h"
#include "screens/models/model_card.h"
#include "screens/models/models_tab.h"
#include "service/connectivity_monitor.h"
#include "service/observe_load.h"
#include "service/retry_backoff.h"
#include "service/settings_store.h"
#include "test_context.h"
#include "test_main.h"
#include "test_session.h"
#include "ui/elided_text.h"
#include "ui/message_bar.h"
#include "ui/pill_line.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;
using quilvo::test::ScreenWindow;
using namespace std::chrono_literals;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::q;

class TestModelsTab : public QObject {
    Q_OBJECT
    std::unique_ptr<quilvo::test::MonitorFixture> m_fx;
    // Every openTab call replaces it, so a tab pointer from an earlier call must not be used after
    // a second one.
    std::unique_ptr<ScreenWindow> m_window; // stands in for the program's window, with its message bar

    // The tab in a window of this width, as the home shell would place it.
    ModelsTab* openTab(std::optional<QString> cookie = QStringLiteral("tok.en"), int width = 1180,
                       QString baseUrl = {}, Timings timings = quilvo::test::shortTimings()) {
        // The bar's duration comes from the same timings as the tab, which lets a test hold its
        // messages on screen for as long as it needs to read them.
        m_window = std::make_unique<ScreenWindow>(timings.messageBar);
        // Sized before the tab exists, so the tab's first layout already happens at the width
        // under test. The height bounds how many rows are near the screen.
        m_window->resize(width, 760);
        // An empty baseUrl stands for the fixture's own service, and a cookie of nullopt gives a
        // signed-out session. Only a test that needs an unreachable address passes its own.
        Session& session = quilvo::test::sessionFor(
            m_fx->monitor, timings, baseUrl.isEmpty() ? m_fx->service.baseUrl() : baseUrl, std::move(cookie));
        auto* tab = new ModelsTab(session, m_window.get());
        m_window->hold(tab);
        return tab;
    }
    // Lists only the cards that exist right now, in cell order, so the size is not the number of
    // models and an index here is not a model's index once the grid has been scrolled.
    static QList<ModelCard*> cards(ModelsTab* tab) {
        QList<ModelCard*> all;
        for (QWidget* cell : tab->grid()->cells())
            all << qobject_cast<ModelCard*>(cell);
        return all;
    }
    QString message() const { return m_window->message(); }

private slots:
    void init() { m_fx = std::make_unique<quilvo::test::MonitorFixture>(); }

    // The window goes first: its tab works through a session built on the fixture's monitor, and
    // both must still be there while the tab is taken down.
    void cleanup() {
        m_window.reset();
        m_fx.reset();
    }

    // The three entries go from complete to useless: a full model, one with empty texts and no
    // cost or active flag, and a bare string. None is dropped; what is missing falls back to a
    // default on the card.
    void cardsFollowTheAnswer() {
        m_fx->service.on(
            "GET", "/api/models",
            FakeResponse::json(200, q("[{'id':1,'title':'Nhảy','desc':'Mô tả dài','cost':12.7,'active':true,"
                                      "'label':'Mới','engine':'Wan','cats':['Nhảy','','HD']},"
                                      "{'id':2,'title':'','label':'','engine':'','cats':[]},"
                                      "'not an object']")));
        ModelsTab* tab = openTab();
        // Checked without waiting: the event loop has not been left to run since the tab was
        // opened, so the answer cannot have been handled yet.
        QCOMPARE(tab->view(), LoadView::busy);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QTRY_COMPARE(cards(tab).size(), 3);
        const auto all = cards(tab);

        QCOMPARE(all[0]->findChild<ElidedText*>(QStringLiteral("cardTitle"))->text(), QStringLiteral("Nhảy"));
        // The cost is cut to whole credits and not rounded: 12.7 shows as 12, where rounding would
        // give 13.
        QCOMPARE(all[0]->findChild<QLabel*>(QStringLiteral("costPill"))->text(), QStringLiteral("12 credit"));
        // The order is label, engine, then categories as they came. The empty category between
        // 'Nhảy' and 'HD' leaves no pill.
        QCOMPARE(all[0]->pillTexts(), (QStringList{"Mới", "Wan", "Nhảy", "HD"}));
        QVERIFY(all[0]->findChild<QWidget*>(QStringLiteral("cardDescription")));
        QCOMPARE(all[0]->opacity(), 1.0);

        // Empty texts give no pills and no description; without "active" the model is paused.
        QCOMPARE(all[1]->findChild<ElidedText*>(QStringLiteral("cardTitle"))->text(),
                 QStringLiteral("(không có tên)"));
        QCOMPARE(all[1]->pillTexts(), QStringList{"Tạm tắt"});
        QVERIFY(!all[1]->findChild<QWidget*>(QStringLiteral("cardDescription")));
        QCOMPARE(all[1]->opacity(), 0.55);

        // The string entry still takes a cell, with cost 0 and paused, so one malformed entry does
        // not fail the whole list.
        QCOMPARE(all[2]->findChild<QLabel*>(QStringLiteral("costPill"))->text(), QStringLiteral("0 credit"));
        QCOMPARE(all[2]->pillTexts(), QStringList{"Tạm tắt"});
        QVERIFY(m_fx->monitor.online());
    }

    void longListsMakeCardsOnlyNearTheScreen() {
        // Ten thousand models, the first with a megabyte title and thousands of categories.
        QByteArray answer = "[{\"id\":0,\"active\":true,\"title\":\"" + QByteArray(1'000'000, 'T') +
                            "\",\"cats\":[" + QByteArray("\"c\",").repeated(5000) + "\"c\"]}";
        for (int id = 1; id < 10'000; ++id)
            answer += ",{\"id\":" + QByteArray::number(id) + ",\"title\":\"M\"}";
        m_fx->service.on("GET", "/api/models", FakeResponse::json(200, answer + "]"));
        ModelsTab* tab = openTab();
        auto* after = new QPushButton(QStringLiteral("Sau lưới"), m_window.get());
        m_window->layout()->addWidget(after);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        CardGrid* grid = tab->grid();
        QCOMPARE(grid->count(), 10'000);
        QTRY_VERIFY(!cards(tab).isEmpty());
        QVERIFY2(cards(tab).size() < 60, qPrintable(QString::number(cards(tab).size())));

        ModelCard* first = cards(tab)[0];
        const QString title = first->findChild<ElidedText*>(QStringLiteral("cardTitle"))->text();
        QCOMPARE(title.size(), 1001);
        QVERIFY(title.endsWith(QChar(0x2026)));
        QCOMPARE(first->pillTexts().size(), ModelCard::maxPills);
        // The pills past the cap are counted in "+N" with the rest: 5001 categories in all.
        QCOMPARE(first->pillCount(), 5001);
        QTRY_VERIFY(!first->findChild<PillLine*>(QStringLiteral("pillRow"))->shownTexts().isEmpty());
        const QStringList shownPills = first->findChild<PillLine*>(QStringLiteral("pillRow"))->shownTexts();
        QCOMPARE(shownPills.size() - 1 + shownPills.constLast().mid(1).toInt(), 5001);

        // The keyboard walks on past the cards made so far, scrolling each into view.
        auto focusedCard = [] { return qobject_cast<ModelCard*>(QApplication::focusWidget()); };
        first->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 30; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(focusedCard());
        QCOMPARE(focusedCard()->model().id, 30);
        auto* area = tab->findChild<QScrollArea*>(QStringLiteral("modelsScroll"));
        QVERIFY(area->viewport()->rect().contains(
            QRect(focusedCard()->mapTo(area->viewport(), QPoint(0, 0)), focusedCard()->size())));
        QVERIFY(cards(tab).size() < 60);

        // At the far end: the last card, then out of the grid, and back with Shift+Tab.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_COMPARE(cards(tab).constLast()->model().id, 9'999);
        QCOMPARE(cards(tab).constFirst()->model().id, 30); // the focused card stays; the rest went
        QVERIFY(cards(tab).size() < 60);
        grid->cell(9'999)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);
        QVERIFY(focusedCard());
        QCOMPARE(focusedCard()->model().id, 9'999);
    }

    // An empty list has a view of its own, apart from both an error and a grid without cards.
    void emptyAnswer() {
        m_fx->service.on("GET", "/api/models", FakeResponse::json(200, "[]"));
        ModelsTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::empty);
        QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("modelsEmpty"))->text(),
                 QStringLiteral("Chưa có mô hình nào."));
    }

    // The column count switches between a window width of 900 and 901, so these two rows pin the
    // limit from both sides. The ratio is a card's width divided by its height.
    void gridShapeFollowsTheWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        QTest::newRow("900: one column") << 900 << 1 << 2.2;
        QTest::newRow("901: two columns") << 901 << 2 << 2.6;
        QTest::newRow("1180") << 1180 << 2 << 2.6;
    }

    void gridShapeFollowsTheWindowWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, ratio);
        m_fx->service.on("GET", "/api/models", FakeResponse::json(200, q("[{'id':1},{'id':2},{'id':3}]")));
        // Opened at 700, narrower than any row of the table, so the expected shape has to come
        // from the resize and not from the first layout.
        ModelsTab* tab = openTab(QStringLiteral("tok.en"), 700);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        m_window->resize(width, 760); // recomputed on resize
        QTRY_COMPARE(tab->grid()->shape().columns, columns);
        QTRY_COMPARE(cards(tab).size(), 3); // made once the grid is laid out on screen
        const auto all = cards(tab);
        // A card may exist before the layout has given it its size; measuring it then would make
        // the ratio meaningless.
        QTRY_VERIFY(all[0]->width() > 100);
        // The tolerance leaves room for whole pixels. A card 550 wide at 2.6 would be 211.5 high;
        // at 212 the ratio is 2.594, off by 0.006.
        QVERIFY(std::abs(double(all[0]->width()) / all[0]->height() - ratio) < 0.02);
        // Same row or the next, 14 px apart.
        if (columns == 2) {
            // QRect::right() is x + width - 1, hence the extra 1. A card at x 10 and 100 wide has
            // its right at 109; with the next one at 124 the gap is 124 - 109 - 1 = 14.
            QCOMPARE(all[1]->x() - all[0]->geometry().right() - 1, CardGrid::gap);
            QCOMPARE(all[1]->y(), all[0]->y());
        } else {
            QCOMPARE(all[1]->y() - all[0]->geometry().bottom() - 1, CardGrid::gap);
        }
        // With two columns the third card starts the second row, under card 0; with one column it
        // follows card 1.
        const ModelCard* above = all[columns == 2 ? 0 : 1];
        QCOMPARE(all[2]->y() - above->geometry().bottom() - 1, CardGrid::gap);
    }

    // Where two cards share a row and room is short: a title that does not fit ends in "…", so does
    // the last line of a description cut short, a pill without room is counted in "+N", and the
    // pill lines of the row stand at one height.
    void cardsSayWhatTheyCut_data() {
        QTest::addColumn<int>("width");
        // 901 is the narrowest window that still has two columns, so its cards have the least
        // room; the other two widths move the cuts to other places in the text.
        for (int width : {901, 930, 960})
            QTest::addRow("%d", width) << width;
    }

    void cardsSayWhatTheyCut() {
        QFETCH(int, width);
        m_fx->service.on(
            "GET", "/api/models",
            FakeResponse::json(
                200,
                q("[{'id':1,'title':'Nhảy theo video — chất lượng cao nhất cho ảnh toàn thân','cost':25,"
                  "'active':true,'desc':'Chi tiết khuôn mặt và trang phục rõ hơn, thời gian dựng lâu hơn; "
                  "hợp với ảnh toàn thân, nền đơn giản, ánh sáng đều và video mẫu quay thẳng từ phía trước.',"
                  "'label':'Phổ biến','engine':'Wan 2.2 Animate','cats':['Nhảy','Toàn thân','HD','Mới']},"
                  "{'id':2,'title':'Chân dung','cost':8,'active':true,'desc':'Ngắn.','cats':['Chân "
                  "dung']}]")));
        ModelsTab* tab = openTab(QStringLiteral("tok.en"), width);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QTRY_COMPARE(cards(tab).size(), 2);
        QTest::qWait(100); // laid out at its size
        const auto all = cards(tab);
        QCOMPARE(all[0]->y(), all[1]->y());
        const auto* title = all[0]->findChild<ElidedText*>(QStringLiteral("cardTitle"));
        QCOMPARE(title->visibleLines().size(), 1);
        QVERIFY2(title->visibleLines().first().endsWith(QChar(0x2026)),
                 qPrintable(title->visibleLines().first()));
        const auto* description = all[0]->findChild<ElidedText*>(QStringLiteral("cardDescription"));
        const QStringList lines = description->visibleLines();
        QVERIFY(!lines.isEmpty());
        // Shown whole where the fonts at hand fit it in its lines (at the wider widths with some
        // fonts), else cut with "…" on its last line; at the narrowest, always cut.
        const bool whole = lines.join(u' ') == description->text();
        QVERIFY2(whole ? width > 901 : lines.constLast().endsWith(QChar(0x2026)),
                 qPrintable(lines.join(u'|')));
        // Every pill is shown or counted.
        for (ModelCard* card : all) {
            const QStringList shown = card->findChild<PillLine*>(QStringLiteral("pillRow"))->shownTexts();
            const QStringList every = card->pillTexts();
            if (shown == every)
                continue;
            QVERIFY2(shown.constLast().startsWith(QLatin1Char('+')), qPrintable(shown.join(u'|')));
            QCOMPARE(shown.size() - 1 + shown.constLast().mid(1).toInt(), card->pillCount());
            QCOMPARE(shown.mid(0, shown.size() - 1), every.mid(0, shown.size() - 1));
        }
        // The pill lines of the row line up.
        const auto pillTop = [](ModelCard* card) {
            const auto* line = card->findChild<PillLine*>(QStringLiteral("pillRow"));
            return line->mapTo(card, QPoint(0, 0)).y();
        };
        QCOMPARE(pillTop(all[0]), pillTop(all[1]));
    }

    void lostConnectionRetriesFiveTimesThenStops() {
        Timings timings = quilvo::test::shortTimings();
        // One delay for each retry, so the length of this list is also the number of retries: five
        // entries, five retries.
        timings.retrySchedule = {20ms, 20ms, 20ms, 20ms, 20ms};
        timings.messageBar = 60s; // keep each message readable
        // Nothing listens there: every load fails for lack of connection.
        ModelsTab* tab =
            openTab(QStringLiteral("tok.en"), 1180, QStringLiteral("http://127.0.0.1:1"), timings);
        QStringList messages;
        // Tied to the tab: nothing of it may run once the tab (and `messages`) are gone.
        connect(tab, &ModelsTab::viewChanged, tab, [&, tab](LoadView view) {
            // The message is read one turn of the event loop later, so that anything put in the
            // bar after this signal, while the same failure is still being handled, is seen too.
            if (view == LoadView::error)
                QTimer::singleShot(0, tab, [&] { messages << message(); });
        });
        // The first load and five retries make six.
        QTRY_COMPARE(tab->loadsStarted(), 6);
        QTRY_COMPARE(messages.size(), 6);
        // Six failures alone do not prove that it has stopped; no retry may be waiting either.
        QVERIFY(!tab->backoff().hasPendingRetry());
        QCOMPARE(tab->backoff().attempts(), 5);
        QVERIFY(!m_fx->monitor.online());
        // Message i announces retry i + 1 together with its delay, so the failures numbered 0 to 4
        // account for all five retries.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(messages[i], retryMessage(20ms, i + 1));
        QCOMPARE(messages[5], messages[4]); // the sixth failure says nothing new
        QCOMPARE(tab->findChild<ElidedText*>(QStringLiteral("loadError"))->text(),
                 QStringLiteral("Không kết nối được tới máy chủ"));

        // "Thử lại" starts the count again.
        messages.clear();
        tab->findChild<QPushButton*>(QStringLiteral("loadRetry"))->click();
        // The count is back at 0 at once, before the new load has failed. Its failure then
        // announces retry 1 again instead of staying silent as the sixth one did.
        QCOMPARE(tab->backoff().attempts(), 0);
        QTRY_VERIFY(!messages.isEmpty());
        QCOMPARE(messages[0], retryMessage(20ms, 1));
    }

    // "Thử lại" goes with the error it was on: the keyboard comes to the first card once they
    // show, and a screen reader is told of that card last.
    void retryKeepsTheKeyboardOnThePage() {
        m_fx->service.on("GET", "/api/models", FakeResponse::json(500, q("{'error':'Hỏng'}")));
        ModelsTab* tab = openTab();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_COMPARE(tab->view(), LoadView::error);
        auto* retry = tab->findChild<QPushButton*>(QStringLiteral("loadRetry"));
        retry->setFocus(Qt::TabFocusReason);
        FakeResponse later = FakeResponse::json(200, q("[{'id':1,'title':'Nhảy'},{'id':2,'title':'Múa'}]"));
        later.delayMs = 50;
        m_fx->service.on("GET", "/api/models", later);
        quilvo::test::Announcements heard;
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QTRY_COMPARE(QApplication::focusWidget(), cards(tab).value(0));
        QTRY_COMPARE(heard.lastFocus(),
                     QStringLiteral("%1 (Button)")
                         .arg(QAccessible::queryAccessibleInterface(cards(tab)[0])->text(QAccessible::Name)));
    }

    void aClosedTabRetriesNothing() {
        Timings timings = quilvo::test::shortTimings();
        // Long enough for the test to catch a retry while it is still pending, and short enough
        // for the 100 ms wait below to run well past it.
        timings.retrySchedule = {30ms, 30ms, 30ms, 30ms, 30ms};
        FakeResponse cut; // no status line at all: a lost connection
        cut.raw = "garbage\r\n\r\n";
        m_fx->service.on("GET", "/api/models", cut);
        ModelsTab* tab = openTab(QStringLiteral("tok.en"), 1180, {}, timings);
        QTRY_VERIFY(tab->backoff().hasPendingRetry());
        // Counted while the retry is still waiting, so a request sent for the closed tab would
        // raise the number.
        const int loads = m_fx->service.count("GET", "/api/models");
        delete tab;
        QTest::qWait(100); // past the schedule: nothing may run for the closed tab
        QCOMPARE(m_fx->service.count("GET", "/api/models"), loads);
    }

    void pullingPastTheTopReloads() {
        m_fx->service.on("GET", "/api/models", FakeResponse::json(200, q("[{'id':1},{'id':2}]")));
        ModelsTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        auto* area = tab->findChild<QScrollArea*>(QStringLiteral("modelsScroll"));
        const QPoint at = area->viewport()->rect().center();
        // A positive delta rolls up, and 120 is one notch. sendEvent delivers before it returns,
        // so the load counter can be read right after each call.
        auto wheel = [&](int delta) {
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &event);
        };
        QTRY_COMPARE(area->verticalScrollBar()->maximum(), 0); // one row: nothing to scroll once laid out
        wheel(-120);                                           // down: nothing
        wheel(120);                                            // one notch past the top: not yet
        // Still only the load made on opening.
        QCOMPARE(tab->loadsStarted(), 1);
        wheel(120);
        QCOMPARE(tab->loadsStarted(), 2);
        // A reload goes through the busy view again although cards were on show.
        QCOMPARE(tab->view(), LoadView::busy);
        QTRY_COMPARE(tab->view(), LoadView::shown);
    }

    void aCardOpensTheDialogOnlyWithASession() {
        m_fx->service.on("GET", "/api/models",
                         FakeResponse::json(200, q("[{'id':4,'title':'Nhảy','active':false}]")));
        m_fx->service.on("POST", "/api/dev/v1/create", FakeResponse::json(200, q("{'jobId':9}")));

        ModelsTab* signedOut = openTab(std::nullopt);
        QTRY_COMPARE(signedOut->view(), LoadView::shown);
        QTRY_VERIFY(!cards(signedOut).isEmpty());
        // Without a session the click ends in a message and no dialog is made, whatever the
        // model's state.
        cards(signedOut)[0]->click();
        QCOMPARE(message(), QStringLiteral("Đăng nhập để tạo video"));
        QVERIFY(!signedOut->findChild<CreateVideoDialog*>());

        // Signed in: the keyboard reaches the paused card and opens its dialog.
        ModelsTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QTRY_VERIFY(!cards(tab).isEmpty());
        ModelCard* card = cards(tab)[0];
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return);
        // A QPointer turns null when its dialog is deleted; the wait further down for the dialog's
        // release depends on that.
        QPointer<CreateVideoDialog> dialog;
        QTRY_VERIFY((dialog = tab->findChild<CreateVideoDialog*>()));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tạo: Nhảy"));
        dialog->findChild<QLineEdit*>(QStringLiteral("photoUrl"))->setText(QStringLiteral("https://x/a.png"));
        dialog->findChild<QLineEdit*>(QStringLiteral("videoUrl"))->setText(QStringLiteral("https://x/m.mp4"));
        dialog->findChild<QPushButton*>(QStringLiteral("createButton"))->click();
        QTRY_VERIFY(!dialog); // closed and released
        QCOMPARE(message(), QStringLiteral("Đã tạo job — xem ở tab Video của tôi"));
        // The id 4 comes from the model in the answer, so this follows it from the card through
        // the dialog into the request.
        QVERIFY(m_fx->service.requests().constLast().body.contains("\"modelId\":4"));
    }
};

QUILVO_TEST_MAIN(TestModelsTab)
#include "tst_models_tab.moc"
