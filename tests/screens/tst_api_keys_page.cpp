// The API keys page against the fake service: list, create, revoke and their failures.

#include "fake_service.h"
#include "screen_window.h"
#include "screens/api_keys/api_keys_page.h"
#include "screens/api_keys/revoke_dialog.h"
#include "test_context.h"
#include "test_main.h"
#include "test_session.h"
#include "text_sizes.h"
#include "ui/busy_button.h"
#include "ui/elided_text.h"
#include "ui/enter_presses_button.h"
#include "ui/exact_text.h"
#include "ui/lazy_grid.h"
#include "ui/message_bar.h"
#include "ui/selectable_text.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quilvo;
using quilvo::test::ScreenWindow;
using namespace std::chrono_literals;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::q;

// Qt Test runs init() and cleanup() around every test function and data row, so each run gets its
// own fake service with its own request counts. A test sets the answers it needs, opens the page,
// then polls with the QTRY macros, because answers arrive only while the event loop runs.
class TestApiKeysPage : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_service;
    // Members are destroyed in reverse order: the window with its page first, then the session the
    // page uses, then the service the session talks to. Keep the declarations in this order.
    std::unique_ptr<quilvo::test::OwnSession> m_session;
    std::unique_ptr<ScreenWindow> m_window;

    // Answers that the first load should see must be set before this call, since the page starts
    // listing as soon as it is opened. The window becomes the page's parent, so the raw pointer
    // returned is good only until m_window is reset.
    ApiKeysPage* openPage() {
        m_window = std::make_unique<ScreenWindow>();
        // The session is bound to the address of this test's service, so init() must have made the
        // service already.
        m_session =
            std::make_unique<quilvo::test::OwnSession>(m_service->baseUrl(), QStringLiteral("tok.en"));
        auto* page = new ApiKeysPage(m_session->session, m_window.get());
        m_window->hold(page);
        return page;
    }
    QString message() const { return m_window->message(); }
    // Counts what reached the service, not what was pressed. A press that the page ignored
    // therefore shows up as a missing request.
    int creates() const { return m_service->count("POST", "/api/dev/v1/keys"); }
    // Texts of the labels with this object name, leaving out those hidden within the page. The
    // name alone would not be enough: "keyName" is also the name of the form's line edit, which
    // the QLabel type filters out.
    static QStringList labels(ApiKeysPage* page, const char* name) {
        QStringList all;
        for (QLabel* label : page->findChildren<QLabel*>(QLatin1String(name)))
            if (label->isVisibleTo(page))
                all << label->text();
        return all;
    }
    // Null when the page has no revoke dialog. The tests wait for null to know that a dialog has
    // closed, so it has to be deleted after closing and not merely hidden.
    static RevokeDialog* openDialog(ApiKeysPage* page) { return page->findChild<RevokeDialog*>(); }

private slots:
    void init() {
        m_service = std::make_unique<FakeService>();
        m_service->on(
            "GET", "/api/dev/v1/keys",
            FakeResponse::json(200, q("{'keys':[{'id':'k/1','name':'máy dựng','prefix':'qv_live_3f',"
                                      "'createdAt':0,'rateLimit':{'max':300}},{'id':'k2'}]}")));
    }
    void cleanup() {
        // The window goes first, and the page with it, so that nothing on screen keeps a request
        // open. The connections then close through the event loop, which is why the count is
        // polled.
        m_window.reset();
        QTRY_COMPARE(m_service->openConnections(), 0);
    }

    void listsTheKeys() {
        ApiKeysPage* page = openPage();
        // Checked before the event loop has run, so the page must be busy from its construction
        // and not only once the request is under way.
        QCOMPARE(page->view(), LoadView::busy);
        QTRY_COMPARE(page->view(), LoadView::shown);
        // The second key has no name in the answer and is listed as "key".
        QCOMPARE(labels(page, "keyName"), (QStringList{"máy dựng", "key"}));
        // A creation time of 0 and a missing one both show as a dash. The second key has no
        // prefix, so its text starts at the separator, and no limit, so it gets 60, marked as the
        // default.
        QCOMPARE(labels(page, "keyDetail"),
                 (QStringList{"qv_live_3f · tạo — · limit 300/phút", " · tạo — · limit 60/phút (mặc định)"}));
        const auto removes = page->findChildren<QToolButton*>(QStringLiteral("revokeKey"));
        QCOMPARE(removes.size(), 2);
        QCOMPARE(removes[0]->toolTip(), QStringLiteral("Thu hồi"));
        QCOMPARE(removes[0]->accessibleName(), QStringLiteral("Thu hồi máy dựng"));

        // Setting the same route again replaces its answer, so the reload sees an empty list where
        // the first load saw two keys.
        m_service->on("GET", "/api/dev/v1/keys", FakeResponse::json(200, q("{'keys':[]}")));
        page->reload();
        QTRY_COMPARE(page->view(), LoadView::empty);
        QCOMPARE(labels(page, "keysMessage"), QStringList{"Chưa có key nào."});

        // An error status moves the page to the error view, and the message is the text the
        // service sent, not one of the page's own.
        m_service->on("GET", "/api/dev/v1/keys", FakeResponse::json(401, q("{'error':'Phiên đã hết hạn'}")));
        page->reload();
        QTRY_COMPARE(page->view(), LoadView::error);
        QCOMPARE(labels(page, "keysMessage"), QStringList{"Phiên đã hết hạn"});
    }

    void longListsMakeRowsOnlyNearTheScreen() {
        // The first key alone has a name of a million characters, to test the cutting of long
        // texts. The loop starts at 1 and adds k1 to k9999, which makes 10,000 keys in all.
        QByteArray keys = "{\"id\":\"k0\",\"name\":\"" + QByteArray(1'000'000, 'n') + "\"}";
        for (int i = 1; i < 10'000; ++i)
            keys +=
                ",{\"id\":\"k" + QByteArray::number(i) + "\",\"name\":\"key " + QByteArray::number(i) + "\"}";
        m_service->on("GET", "/api/dev/v1/keys", FakeResponse::json(200, "{\"keys\":[" + keys + "]}"));
        m_service->on("DELETE", "/api/dev/v1/keys/k9999", FakeResponse::json(200, "{}"));
        ApiKeysPage* page = openPage();
        QTRY_COMPARE(page->view(), LoadView::shown);
        auto* list = page->findChild<LazyGrid*>(QStringLiteral("keyList"));
        QCOMPARE(list->count(), 10'000);
        // Rows are made some time after the view changes to shown, so the first labels have to be
        // waited for.
        QTRY_VERIFY(!labels(page, "keyName").isEmpty());
        // There is one revoke button to a row, so counting the buttons counts the rows that exist:
        // under 200 for 10,000 keys.
        QVERIFY(page->findChildren<QToolButton*>(QStringLiteral("revokeKey")).size() < 200);
        // The million characters of the first name are down to 1001 by the time they reach the
        // label.
        QCOMPARE(labels(page, "keyName").constFirst().size(), 1001);

        // The last key is reached by scrolling, and revoked like any other.
        auto* area = page->findChild<QScrollArea*>();
        // The scroll range has to cover the rows not yet made. More than 100,000 pixels for 10,000
        // keys means over 10 pixels a row, and it is polled because the range follows the layout.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 100'000);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_VERIFY(labels(page, "keyName").contains(QStringLiteral("key 9999")));
        // Checked again at the far end: rows that scrolled out of sight must not pile up.
        QVERIFY(page->findChildren<QToolButton*>(QStringLiteral("revokeKey")).size() < 200);
        // Cells are counted from 0, so 9,999 is the last key. Its cell exists only near the
        // screen, so the wait for its label above has to come first.
        list->cell(9'999)->findChild<QToolButton*>(QStringLiteral("revokeKey"))->click();
        QTRY_VERIFY(openDialog(page));
        openDialog(page)->accept();
        QTRY_COMPARE(m_service->count("DELETE", "/api/dev/v1/keys/k9999"), 1);
    }

    // Revoked by keyboard (the row's "Thu hồi", Space, Tab, Space) one key after another, on a page
    // that covers the window's own controls: the row whose button had the focus goes, and the
    // focus stays on the page, on a named control, never on what the page covers.
    void theFocusStaysOnThePageWhenItsRowGoes() {
        // Stands for the service's stored keys. Both handlers below hold the shared pointer, so a
        // DELETE changes what the next GET lists, and the list lives as long as either handler
        // does.
        auto keys = std::make_shared<QStringList>();
        for (int i = 0; i < 12; ++i)
            *keys << QStringLiteral("k%1").arg(i);
        m_service->on("GET", "/api/dev/v1/keys", [keys](const quilvo::test::RecordedRequest&) {
            QByteArray list;
            for (const QString& id : *keys)
                list += (list.isEmpty() ? "" : ",") +
                        ("{\"id\":\"" + id.toUtf8() + "\",\"name\":\"" + id.toUtf8() + "\"}");
            return FakeResponse::json(200, "{\"keys\":[" + list + "]}");
        });
        // Takes the requests that have no route of their own, so one handler serves the DELETE of
        // every key. Cutting the fixed prefix from "/api/dev/v1/keys/k3" leaves "k3", the id to
        // remove.
        m_service->otherwise([keys](const quilvo::test::RecordedRequest& request) {
            if (request.method == "DELETE")
                keys->removeAll(
                    QString::fromUtf8(request.path().mid(QByteArray("/api/dev/v1/keys/").size())));
            return FakeResponse::json(200, "{}");
        });
        // Built by hand instead of with openPage(), because the window must hold the button first
        // and the page must then lie over it.
        m_window = std::make_unique<ScreenWindow>();
        auto* behind = new QPushButton(QStringLiteral("Đăng xuất"), m_window.get());
        m_window->hold(behind);
        m_session =
            std::make_unique<quilvo::test::OwnSession>(m_service->baseUrl(), QStringLiteral("tok.en"));
        auto* page = new ApiKeysPage(m_session->session, m_window.get());
        // The page covers the whole window and is raised above the button, which stays visible to
        // Qt and able to take the focus. That makes it a place where lost focus could land.
        page->setGeometry(m_window->rect());
        page->show();
        page->raise();
        m_window->activateWindow();
        QTRY_COMPARE(page->view(), LoadView::shown);

        // Ten of the twelve keys are revoked, so two rows are left at the end and the focus has a
        // row to go to in every round.
        for (int revoked = 1; revoked <= 10; ++revoked) {
            QTRY_VERIFY(!page->findChildren<QToolButton*>(QStringLiteral("revokeKey")).isEmpty());
            // Looked up anew in each round, since the row used in the last round is gone.
            auto* revoke = page->findChildren<QToolButton*>(QStringLiteral("revokeKey")).constFirst();
            revoke->setFocus(Qt::TabFocusReason);
            QTest::keyClick(revoke, Qt::Key_Space);
            QTRY_VERIFY(openDialog(page) && openDialog(page)->isVisible());
            RevokeDialog* dialog = openDialog(page);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab); // from "Bỏ" to "Thu hồi"
            // The next Space goes to whatever has the focus, so this makes sure that it will
            // confirm and not cancel.
            QCOMPARE(dialog->focusWidget(), dialog->findChild<QPushButton*>(QStringLiteral("revokeConfirm")));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
            // The dialog gone, its window active again (as the window manager makes it): before the
            // list is read again, or, every other time, only after (the row went while the window
            // was not active).
            QTRY_VERIFY(!openDialog(page));
            // Gives -1 while the list is missing or hidden, so a page that is loading is not taken
            // for one with few keys. The counts waited for run from 11 down to 2 and never meet
            // it.
            const auto listed = [page] {
                const auto* list = page->findChild<LazyGrid*>(QStringLiteral("keyList"));
                return list && list->isVisible() ? list->count() : -1;
            };
            // In even rounds the shorter list is awaited while the window has not yet been
            // activated again. In odd rounds the window is activated first.
            if (revoked % 2 == 0) {
                QTRY_COMPARE(listed(), 12 - revoked);
                QTest::qWait(20);
            }
            m_window->activateWindow();
            QTRY_VERIFY(m_window->isActiveWindow());
            // The service's own list is checked before the page's, so a failure here tells a
            // revocation that never arrived from a list that was not read again.
            QTRY_COMPARE(int(keys->size()), 12 - revoked);
            QTRY_COMPARE(listed(), 12 - revoked);
            QTest::qWait(20); // whatever Qt does with the focus of a row that went
            const QWidget* focused = QApplication::focusWidget();
            // isAncestorOf() is false for the page itself, so the focus has to be on a control
            // inside it. Focus on nothing fails as well, and the message then says so.
            QVERIFY2(focused && page->isAncestorOf(focused),
                     qPrintable(QStringLiteral("revocation %1: the focus is on %2")
                                    .arg(revoked)
                                    .arg(focused ? focused->metaObject()->className() : "nothing")));
            QVERIFY(focused != behind);
        }
    }

    // Enter on "Tạo key", then Enter again while the answer is on its way: the focus stays on the
    // busy button, so the second Enter presses nothing (not the first key's "Thu hồi"), and it is
    // still there once the key has come.
    void aBusyButtonKeepsTheKeyboard() {
        m_service->on("GET", "/api/dev/v1/keys",
                      FakeResponse::json(200, q("{'keys':[{'id':'k1','name':'app-cu','prefix':'qv_1'}]}")));
        FakeResponse created = FakeResponse::json(200, q("{'id':'k9','key':'qv_live_SECRET'}"));
        // Leaves 400 ms in which the presses below meet a button that is still busy.
        created.delayMs = 400;
        m_service->on("POST", "/api/dev/v1/keys", created);
        // Lives on the stack, so Qt drops the filter when the test ends and it does not reach the
        // tests that follow.
        EnterPressesButton enter; // as the window has it
        qApp->installEventFilter(&enter);
        ApiKeysPage* page = openPage();
        QTRY_COMPARE(page->view(), LoadView::shown);
        auto* button = page->findChild<QPushButton*>(QStringLiteral("createKey"));
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        // Keys are sent to the widget that has the focus, as a real keyboard would do. Sent to the
        // button directly, they would hide a focus that had moved away.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(page->creating());
        QCOMPARE(QApplication::focusWidget(), button);
        // Enter, Space and a mouse click all meet the busy button, and none of them may start a
        // second request or move the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), button);
        // A key press that had reached a row's revoke button would have opened a dialog.
        QVERIFY(!page->findChild<QDialog*>());
        QTRY_VERIFY(!page->creating());
        QCOMPARE(creates(), 1);
        QVERIFY(!page->findChild<QDialog*>());
        // Then on the key once it shows (read out as it appears); on the button still, should the
        // answer not have come in time on a loaded machine.
        if (page->newKey().isEmpty())
            QCOMPARE(QApplication::focusWidget(), button);
        else
            QTRY_COMPARE(QApplication::focusWidget(),
                         page->findChild<QWidget*>(QStringLiteral("newKeyText")));
    }

    // A key far past the length at which the service's texts are cut is still shown and selected
    // whole: it is the user's to copy.
    void aLongKeyIsShownWhole() {
        // 8 characters of prefix and 3000 more make 3008, about three times the 1001 to which
        // longListsMakeRowsOnlyNearTheScreen() sees a name cut.
        const QString key = QStringLiteral("qv_live_") + QString(3000, QLatin1Char('k'));
        m_service->on("POST", "/api/dev/v1/keys",
                      FakeResponse::json(200, QByteArray(R"({"id":"k9","key":")") + key.toLatin1() + "\"}"));
        ApiKeysPage* page = openPage();
        QTRY_COMPARE(page->view(), LoadView::shown);
        page->findChild<QPushButton*>(QStringLiteral("createKey"))->click();
        QTRY_VERIFY(!page->creating());
        auto* keyText = page->findChild<SelectableText*>(QStringLiteral("newKeyText"));
        QCOMPARE(keyText->text(), key);
        keyText->setFocus();
        // Ctrl+A must select the whole text and not just the part that fits on the screen.
        QTest::keyClick(keyText, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(keyText->selectedText(), key);
    }

    // Each row gives what is typed, which limit is chosen and the exact body expected, so a change
    // in the order or spelling of the fields fails the test.
    void createShowsTheKeyOnceAndResetsTheForm_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("body");
        // Three spaces count as no name, and the body says "default". The first choice is the
        // default limit, so no rateLimit is sent at all.
        QTest::newRow("empty name, 60") << "   " << 0 << QByteArray(R"({"name":"default"})");
        // The spaces around "app" are trimmed. The second choice is sent as 120 requests in a
        // window of 60000 ms, which is one minute.
        QTest::newRow("named, 120") << " app " << 1
                                    << QByteArray(
                                           R"({"name":"app","rateLimit":{"windowMs":60000,"max":120}})");
    }

    void createShowsTheKeyOnceAndResetsTheForm() {
        QFETCH(QString, name);
        QFETCH(int, choice);
        QFETCH(QByteArray, body);
        FakeResponse created = FakeResponse::json(200, q("{'id':'k9','key':'qv_live_SECRET'}"));
        created.delayMs = 100;
        m_service->on("POST", "/api/dev/v1/keys", created);
        ApiKeysPage* page = openPage();
        QTRY_COMPARE(page->view(), LoadView::shown);
        page->findChild<QLineEdit*>(QStringLiteral("keyName"))->setText(name);
        page->findChild<QComboBox*>(QStringLiteral("rateLimit"))->setCurrentIndex(choice);
        auto* button = page->findChild<QPushButton*>(QStringLiteral("createKey"));
        button->click();
        // No events have run since the click, so the busy state must be set in the click itself,
        // before the request is sent.
        QVERIFY(page->creating());
        QCOMPARE(button->text(), QStringLiteral("Đang tạo…"));
        QVERIFY(static_cast<BusyButton*>(button)->isBusy());
        QTRY_VERIFY(!page->creating());
        QCOMPARE(creates(), 1);
        const auto& requests = m_service->requests();
        // Picked by method, because the listing requests are recorded as well, before the POST and
        // perhaps after it. The count of one checked above guarantees that the search finds
        // something.
        const auto post = std::find_if(requests.begin(), requests.end(),
                                       [](const auto& request) { return request.method == "POST"; });
        QCOMPARE(post->body, body);
        QCOMPARE(page->newKey(), QStringLiteral("qv_live_SECRET"));
        QTRY_VERIFY(page->findChild<SelectableText*>(QStringLiteral("newKeyText"))->isVisibleTo(page));
        // Read out by a screen reader, and selectable from the keyboard.
        auto* keyText = page->findChild<SelectableText*>(QStringLiteral("newKeyText"));
        QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(keyText);
        // The accessible name is the key itself and the description says what it is, so a screen
        // reader speaks both.
        QCOMPARE(readable->text(QAccessible::Name), QStringLiteral("qv_live_SECRET"));
        QCOMPARE(readable->text(QAccessible::Description), QStringLiteral("Key mới"));
        QCOMPARE(readable->role(), QAccessible::StaticText);
        QCOMPARE(keyText->text(), QStringLiteral("qv_live_SECRET"));
        QVERIFY(keyText->focusPolicy() & Qt::TabFocus);
        // The key takes the focus as it appears, so a screen reader reads it.
        QTRY_COMPARE(page->window()->focusWidget(), keyText);
        QTest::keyClick(keyText, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(keyText->selectedText(), QStringLiteral("qv_live_SECRET"));
        // The form is back as it started, with an empty name and the default limit of 60, even
        // after the row that chose 120.
        QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("keyName"))->text(), QString());
        QCOMPARE(page->rateLimit(), 60);
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("rateLimit"))->currentText(),
                 QStringLiteral("60 req/phút — mặc định"));
        // One listing from opening the page and one after the creation.
        QTRY_COMPARE(m_service->count("GET", "/api/dev/v1/keys"), 2); // listed again

        // "Copy key" only says where the key is.
        page->findChild<QPushButton*>(QStringLiteral("copyKey"))->click();
        QCOMPARE(message(), QStringLiteral("Key đã hiện ở khung trên — chọn và copy"));
    }

    void pullShowsAnIndicatorUntilTheLoadEnds() {
        ApiKeysPage* page = openPage();
        QTRY_COMPARE(page->view(), LoadView::shown);
        // An empty list that takes 300 ms, which leaves time to see the indicator and gives the
        // reload a different end (empty) from the first load (shown).
        FakeResponse slow = FakeResponse::json(200, q("{'keys':[]}"));
        slow.delayMs = 300;
        m_service->on("GET", "/api/dev/v1/keys", slow);
        auto* area = page->findChild<QScrollArea*>(QStringLiteral("apiKeysScroll"));
        // Wheeling up counts as a pull only from the top of the page, so the scroll position has
        // to be 0 first.
        QTRY_COMPARE(area->verticalScrollBar()->value(), 0);
        const QPoint at = area->viewport()->rect().center();
        for (int notch = 0; notch < 2; ++notch) {
            // An angle of 120 is one notch of an ordinary mouse wheel, upwards. The pixel delta
            // stays empty and there is no scroll phase, as with a wheel and unlike a touchpad.
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &event);
        }
        // Nothing new has reached the service yet. The second listing is awaited on the next line,
        // while events run.
        QCOMPARE(m_service->count("GET", "/api/dev/v1/keys"), 1);
        QTRY_COMPARE(m_service->count("GET", "/api/dev/v1/keys"), 2);
        auto* indicator = page->findChild<QWidget*>(QStringLiteral("pullIndicator"));
        QVERIFY(indicator && indicator->isVisible());
        QCOMPARE(page->view(), LoadView::busy);
        QTRY_COMPARE(page->view(), LoadView::empty);
        // The indicator must be gone as soon as the view leaves busy, so this is not polled.
        QVERIFY(!indicator->isVisible());
    }

    void footnoteLooksAsWritten() {
        ApiKeysPage* page = openPage();
        auto* footnote = page->findChild<ElidedText*>(QStringLiteral("keysFootnote"));
        QCOMPARE(quilvo::test::fontPixels(footnote->font()), 12.5);
        // Line height 1.5: one line of it is half again as tall as the font at its exact size.
        const ExactFont exact = exactFont(footnote->font());
        // A scale of 0.5 means that the exact font is made at twice the size, 25 pixels for 12.5,
        // and halved afterwards. Its metrics must therefore be multiplied by the scale.
        QCOMPARE(exact.scale, 0.5);
        // At a width of 5000 the text stays on one line. A font height of 30 at double size, for
        // example, gives 1.5 * 30 * 0.5 = 22.5, rounded up to 23.
        QCOMPARE(footnote->heightForWidth(5000),
                 int(std::ceil(1.5 * QFontMetricsF(exact.font).height() * exact.scale)));
    }

    void createFailureKeepsTheForm() {
        m_service->on("POST", "/api/dev/v1/keys", FakeResponse::json(429, q("{'error':'Quá nhiều key'}")));
        ApiKeysPage* page = openPage();
        page->findChild<QLineEdit*>(QStringLiteral("keyName"))->setText(QStringLiteral("app"));
        // The third choice is the limit of 300, which is not the default, so a form that was reset
        // would show.
        page->findChild<QComboBox*>(QStringLiteral("rateLimit"))->setCurrentIndex(2);
        // Called without waiting for the list, so creating must not depend on the keys having
        // loaded.
        page->create();
        QTRY_VERIFY(!page->creating());
        QCOMPARE(message(), QStringLiteral("Quá nhiều key"));
        QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("keyName"))->text(), QStringLiteral("app"));
        QCOMPARE(page->rateLimit(), 300);
        QVERIFY(page->newKey().isEmpty());
    }

    // The limit has to hold for typed text and for text set all at once. Both are cut to 40
    // characters and not refused.
    void nameStopsAtFortyCharacters() {
        ApiKeysPage* page = openPage();
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("keyName"));
        name->setFocus();
        QTest::keyClicks(name, QString(45, QLatin1Char('x')));
        QCOMPARE(name->text().size(), 40);
        name->setText(QString(60, QLatin1Char('y'))); // pasted
        QCOMPARE(name->text().size(), 40);
    }

    void revokeAsksFirst() {
        // The slash of "k/1" must arrive as %2F. Unescaped, it would split the id into two path
        // segments and miss this route.
        m_service->on("DELETE", "/api/dev/v1/keys/k%2F1", FakeResponse::json(200, "{}"));
        ApiKeysPage* page = openPage();
        QTRY_COMPARE(page->view(), LoadView::shown);

        // Cancelled (by "Bỏ", then by Escape): nothing is sent.
        page->revoke(QStringLiteral("k/1"));
        QTRY_VERIFY(openDialog(page) && openDialog(page)->isVisible());
        openDialog(page)->findChild<QPushButton*>(QStringLiteral("revokeCancel"))->click();
        QTRY_VERIFY(!openDialog(page));
        page->revoke(QStringLiteral("k/1"));
        QTRY_VERIFY(openDialog(page) && openDialog(page)->isVisible());
        QTest::keyClick(openDialog(page), Qt::Key_Escape);
        QTRY_VERIFY(!openDialog(page));
        // Gives a DELETE sent by mistake time to arrive. Without the wait, the count of 0 would
        // prove little.
        QTest::qWait(50);
        QCOMPARE(m_service->count("DELETE", "/api/dev/v1/keys/k%2F1"), 0);

        // Enter answers "Bỏ", where the focus starts: still nothing is sent.
        page->revoke(QStringLiteral("k/1"));
        QTRY_VERIFY(openDialog(page) && openDialog(page)->isVisible());
        QCOMPARE(openDialog(page)->focusWidget(),
                 openDialog(page)->findChild<QPushButton*>(QStringLiteral("revokeCancel")));
        // Sent to the dialog and not to a button, so it also depends on which button the dialog
        // takes as its default.
        QTest::keyClick(openDialog(page), Qt::Key_Return);
        QTRY_VERIFY(!openDialog(page));
        QTest::qWait(50);
        QCOMPARE(m_service->count("DELETE", "/api/dev/v1/keys/k%2F1"), 0);

        // Confirmed by a press of "Thu hồi" itself: revoked, then listed again.
        page->revoke(QStringLiteral("k/1"));
        QTRY_VERIFY(openDialog(page) && openDialog(page)->isVisible());
        auto* confirm = openDialog(page)->findChild<QPushButton*>(QStringLiteral("revokeConfirm"));
        confirm->setFocus(Qt::TabFocusReason);
        QTest::keyClick(confirm, Qt::Key_Space);
        QTRY_COMPARE(m_service->count("DELETE", "/api/dev/v1/keys/k%2F1"), 1);
        // Two listings in all: the first load and the one after the revocation. The three
        // cancelled dialogs caused none.
        QTRY_COMPARE(m_service->count("GET", "/api/dev/v1/keys"), 2);

        // A failed revocation says why.
        m_service->on("DELETE", "/api/dev/v1/keys/k2",
                      FakeResponse::json(404, q("{'error':'Không có key'}")));
        // The dialog asks as usual. The refusal is known only after the confirmation, and its text
        // goes to the window's message bar.
        page->revoke(QStringLiteral("k2"));
        QTRY_VERIFY(openDialog(page) && openDialog(page)->isVisible());
        openDialog(page)->findChild<QPushButton*>(QStringLiteral("revokeConfirm"))->click();
        QTRY_COMPARE(message(), QStringLiteral("Không có key"));
    }
};

// A class with Q_OBJECT defined in a .cpp file needs its generated .moc included after it, or the
// program does not link.
QUILVO_TEST_MAIN(TestApiKeysPage)
#include "tst_api_keys_page.moc"
