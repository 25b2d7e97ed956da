// The videos tab against the fake service: views, refresh, search, share, save and the preview.

#include "announcements.h"
#include "async.h"
#include "screen_window.h"
#include "test_session.h"

#include "fake_platform.h"
#include "fake_service.h"
#include "full_disk.h"
#include "monitor_fixture.h"
#include "platform/clipboard.h"
#include "platform/save_file_dialog.h"
#include "platform/video_player.h"
#include "screens/preview/video_preview_page.h"
#include "screens/videos/job_delegate.h"
#include "screens/videos/job_list_model.h"
#include "screens/videos/videos_tab.h"
#include "service/connectivity_monitor.h"
#include "service/observe_load.h"
#include "service/retry_backoff.h"
#include "service/settings_store.h"
#include "tab_walk.h"
#include "test_context.h"
#include "test_main.h"
#include "ui/message_bar.h"
#include "ui/theme.h"
#include <QCoro/QCoroFuture>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace quilvo;
using quilvo::test::ScreenWindow;
using namespace std::chrono_literals;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::q;

using quilvo::test::FakeClipboard;
using quilvo::test::FakePlayer;
using quilvo::test::FakePlayers;
using quilvo::test::FakeSaveDialog;

// The tests script the fake service's answers, open a tab in a window of its own, wait for its
// view, drive it by calls, keys or clicks, and then read what the fakes recorded. Routes are set
// before openTab(), because opening the tab starts the first load. Answers arrive through the
// event loop, so results that depend on one are waited for with QTRY checks, while plain checks
// right after a call show what that call does by itself. The fixture's service, monitor and folder
// and the three platform fakes are shared by all helpers; init() renews them and cleanup() takes
// the window down before the fixture.
class TestVideosTab : public QObject {
    Q_OBJECT
    std::unique_ptr<quilvo::test::MonitorFixture> m_fx;
    // Owns the open tab too: resetting it ends the tab, which the tests of queued saves use to
    // show what goes on without one.
    std::unique_ptr<ScreenWindow> m_window;
    // Each tab gets plain pointers to these three fakes. They are declared after the window and so
    // would be destroyed before it; cleanup() drops the window after every test, while they still
    // exist.
    FakeClipboard m_clipboard;
    FakeSaveDialog m_saveDialog;
    FakePlayers m_players;

    // Opens a tab in a fresh window, replacing the one before. An empty `baseUrl` stands for the
    // fixture's service. The tab belongs to the window, so the pointer is good only until m_window
    // is reset or openTab() is called again.
    VideosTab* openTab(std::optional<QString> cookie = QStringLiteral("tok.en"),
                       Timings timings = quilvo::test::shortTimings(), QString baseUrl = {}) {
        m_window = std::make_unique<ScreenWindow>();
        PlatformServices platform;
        platform.clipboard = &m_clipboard;
        platform.saveFileDialog = &m_saveDialog;
        platform.videoPlayers = &m_players;
        Session& session = quilvo::test::sessionFor(
            m_fx->monitor, timings, baseUrl.isEmpty() ? m_fx->service.baseUrl() : baseUrl, std::move(cookie));
        auto* tab = new VideosTab(session, platform, m_window.get());
        m_window->hold(tab);
        return tab;
    }
    QString message() const { return m_window->message(); }
    static const JobRecord& job(VideosTab* tab, int row) { return tab->jobs()->job(row); }
    // A finished job (7, with its share link and video) above one still being made (8); the save
    // dialog is cancelled: asking is what shows.
    VideosTab* openFinishedAndMaking() {
        // One finished job and one still being made, so a single list shows both a row with
        // actions and a row without.
        m_fx->service.on("GET", "/api/jobs",
                         FakeResponse::json(200, q("[{'id':7,'status':'done','modelTitle':'Nhảy'},"
                                                   "{'id':8,'status':'processing'}]")));
        m_fx->service.on("GET", "/api/jobs/7/share",
                         FakeResponse::json(200, q("{'shareUrl':'https://q.vn/s/7'}")));
        m_fx->service.on("GET", "/v/7", FakeResponse::text(200, "video", "video/mp4"));
        // A save made while the monitor is offline is queued instead of run, so the tests that
        // press Save need it online first.
        m_fx->monitor.markOnline();
        m_saveDialog.answer = std::nullopt;
        VideosTab* tab = openTab();
        (void)QTest::qWaitFor([tab] { return tab->view() == LoadView::shown; }); // the caller checks
        // The QTest check macros leave a function with a bare return, so they cannot be used in
        // one that returns a pointer. If the wait runs out, it shows in the caller's own check of
        // view().
        return tab;
    }

private slots:
    // Runs before every test function and every data row. The fakes are members and live through
    // the whole class, so what one test recorded has to be cleared by hand or the next would count
    // it.
    void init() {
        m_fx = std::make_unique<quilvo::test::MonitorFixture>();
        m_clipboard.text.clear();
        // A fresh dialog has asked nothing and has no answer, which counts as cancelling. The
        // "cancelled" row of saveFailures() relies on this: it simply sets no answer.
        m_saveDialog = FakeSaveDialog();
        m_players.addresses.clear();
        // The last player belonged to a tab that has gone, so no test may start with a pointer to
        // it.
        m_players.last = nullptr;
    }

    void cleanup() {
        // The window first: its tab works with a session built on the fixture's monitor and
        // service, and must not outlive them.
        m_window.reset();
        m_fx.reset();
    }

    void viewsFollowTheAnswer_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("rows");
        QTest::newRow("list") << FakeResponse::json(
                                     200, q("[{'id':1,'status':'done'},{'id':2,'status':'failed'}]"))
                              << int(LoadView::shown) << 2;
        QTest::newRow("empty list") << FakeResponse::json(200, "[]") << int(LoadView::empty) << 0;
        // JSON of the wrong shape counts as a list without jobs, not as an error.
        QTest::newRow("an object instead")
            << FakeResponse::json(200, q("{'jobs':[1]}")) << int(LoadView::empty) << 0;
        QTest::newRow("401") << FakeResponse::json(401, q("{'error':'Chưa đăng nhập'}"))
                             << int(LoadView::error) << 0;
    }

    void viewsFollowTheAnswer() {
        QFETCH(FakeResponse, answer);
        QFETCH(int, view);
        QFETCH(int, rows);
        m_fx->service.on("GET", "/api/jobs", answer);
        VideosTab* tab = openTab();
        // Opening the tab starts the load by itself, and the busy view has to show before any
        // answer is in.
        QCOMPARE(tab->view(), LoadView::busy);
        QTRY_COMPARE(int(tab->view()), view);
        QCOMPARE(tab->jobs()->rowCount(), rows);
        // Each of these is an answer from the service, even the 401, so no automatic retry may be
        // waiting. A lost connection, as in the next test, is what schedules one.
        QVERIFY(!tab->backoff().hasPendingRetry());
    }

    void retriesKeepTheirCountAfterAnAutomaticSuccess() {
        Timings timings = quilvo::test::shortTimings();
        timings.retrySchedule = {20ms, 20ms, 400ms, 60s,
                                 60s}; // time to bring the service back before the third
        FakeResponse cut;
        cut.raw = "garbage\r\n\r\n"; // no status: a lost connection
        m_fx->service.on("GET", "/api/jobs", cut);
        VideosTab* tab = openTab(QStringLiteral("tok.en"), timings);
        // The first load and the two retries 20 ms apart fail, which brings the count to 3 with
        // the third retry still 400 ms away. The good answer is put in place within that gap.
        QTRY_COMPARE(tab->backoff().attempts(), 3);
        QVERIFY(!m_fx->monitor.online());
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, "[]"));
        QTRY_COMPARE(tab->view(), LoadView::empty); // the third, automatic retry succeeds
        QVERIFY(m_fx->monitor.online());
        QCOMPARE(tab->backoff().attempts(), 3); // only a user reload starts the count again
        tab->reload();
        // Read straight after the call: reload() itself clears the count, without waiting for the
        // answer.
        QCOMPARE(tab->backoff().attempts(), 0);
    }

    // A load decides whether the refresh timer runs, by whether its answer has a job in progress;
    // a tick updates the rows and leaves that decision alone. The 50 ms interval lets several
    // ticks pass within one wait.
    void refreshRunsWhileAJobWasInProgress() {
        Timings timings = quilvo::test::shortTimings();
        timings.videosRefresh = 50ms;
        m_fx->service.on("GET", "/api/jobs",
                         FakeResponse::json(200, q("[{'id':'a','status':'processing'}]")));
        VideosTab* tab = openTab(QStringLiteral("tok.en"), timings);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QVERIFY(tab->refreshing());
        // A model reset would drop the current index. With a row marked here, the check after the
        // tick can tell a row replaced in place from a list built anew.
        tab->list()->setCurrentIndex(tab->list()->model()->index(0, 0));

        // The job finishes: the tick replaces the row in place and the timer keeps running.
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':'a','status':'done'}]")));
        QTRY_COMPARE(job(tab, 0).status, QStringLiteral("done"));
        QVERIFY(tab->refreshing());
        QCOMPARE(tab->list()->currentIndex().row(), 0); // selection kept
        const int loads = tab->loadsStarted();
        // One of the four requests was the load, so at least three ticks have run by then, while
        // loadsStarted() must stand still.
        QTRY_VERIFY(m_fx->service.count("GET", "/api/jobs") >= 4);
        QCOMPARE(tab->loadsStarted(), loads); // ticks are not loads: no busy view
        QCOMPARE(tab->view(), LoadView::shown);

        // A tick that fails changes nothing.
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(500, "{}"));
        // Counted after the route was changed, so a request beyond this number is one that gets
        // the 500.
        const int before = m_fx->service.count("GET", "/api/jobs");
        QTRY_VERIFY(m_fx->service.count("GET", "/api/jobs") > before);
        QCOMPARE(tab->view(), LoadView::shown);

        // The next load decides again: nothing in progress, no refresh.
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':'a','status':'done'}]")));
        tab->reload();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QTRY_VERIFY(!tab->refreshing());
    }

    // A tick answered while a reload runs keeps its busy view; one answered after a failed load
    // keeps the error and its "Thử lại".
    void aTickNeverEndsALoadNorItsError() {
        // Tells ticks and reloads apart by the order in which their requests reach the service,
        // since both ask for the same path. The long 300 ms interval leaves time to slip a reload
        // in between two ticks.
        Timings timings = quilvo::test::shortTimings();
        timings.videosRefresh = 300ms;
        timings.exchange = 4s;
        const FakeResponse inProgress = FakeResponse::json(200, q("[{'id':'a','status':'processing'}]"));
        int served = 0;
        int special = -1; // the request that gets `answer` instead (the reload's)
        FakeResponse answer;
        // `served` is raised as each request arrives, counting from 1, so `special = served + 1`
        // picks the very next request and -1 picks none. Once that one is past, the later requests
        // get the in-progress list again.
        m_fx->service.on("GET", "/api/jobs", [&](const quilvo::test::RecordedRequest&) {
            return ++served == special ? answer : inProgress;
        });
        VideosTab* tab = openTab(QStringLiteral("tok.en"), timings);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QVERIFY(tab->refreshing());

        // Right after a tick's request arrived, so that the reload's is the next to arrive (the
        // following tick is most of an interval away).
        const auto reloadWith = [&](FakeResponse response) {
            const int before = served;
            QVERIFY(QTest::qWaitFor([&] { return served > before; }, 5000));
            // Both are set before reload() sends its request; set afterwards, they could miss it
            // and it would get the ordinary list.
            answer = std::move(response);
            special = served + 1;
            tab->reload();
        };
        FakeResponse slow = inProgress;
        // Long enough for several ticks 300 ms apart to be answered while the reload still waits.
        slow.delayMs = 1500;
        reloadWith(slow);
        QCOMPARE(tab->view(), LoadView::busy);
        const int atReload = served;
        // Of these three requests one may be the reload's own, if it had not arrived when atReload
        // was read, so at least two are ticks. The 1400 ms limit ends before the 1500 ms answer is
        // due, which is why the view must still be busy on the next line.
        QTRY_VERIFY_WITH_TIMEOUT(served >= atReload + 3, 1400); // ticks answered meanwhile
        QCOMPARE(tab->view(), LoadView::busy);
        QTRY_COMPARE(tab->view(), LoadView::shown);

        reloadWith(FakeResponse::json(500, q("{'error':'Máy chủ bận'}")));
        QTRY_COMPARE(tab->view(), LoadView::error);
        const int atFailure = served;
        // The reload has been answered by now, so the three requests here come from ticks. Their
        // lists are good ones, and still must not lift the error.
        QTRY_VERIFY_WITH_TIMEOUT(served >= atFailure + 3, 3000);
        QCOMPARE(tab->view(), LoadView::error);
        QVERIFY(tab->findChild<QPushButton*>(QStringLiteral("videosRetry"))->isVisible());
    }

    // Only job 0 is pending, and it is enough to keep the refresh running. It is also out of view
    // once the list is scrolled, so its change must not pull the list back up.
    void aRefreshKeepsTheScrollPosition() {
        Timings timings = quilvo::test::shortTimings();
        timings.videosRefresh = 50ms;
        QByteArray many = "[";
        for (int i = 0; i < 200; ++i)
            many += QStringLiteral("{\"id\":%1,\"status\":\"%2\",\"modelTitle\":\"Job %1\"},")
                        .arg(i)
                        .arg(i == 0 ? "pending" : "done")
                        .toUtf8();
        // Each job left a comma behind it, and JSON allows none before the closing bracket.
        many.chop(1);
        many += "]";
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, many));
        VideosTab* tab = openTab(QStringLiteral("tok.en"), timings);
        QTRY_COMPARE(tab->view(), LoadView::shown);
        QScrollBar* bar = tab->list()->verticalScrollBar();
        // A scroll bar cuts a value down to its maximum, so the rows must be laid out before 1000
        // can be set.
        QTRY_VERIFY(bar->maximum() > 1000);
        bar->setValue(1000);
        many.replace("\"pending\"", "\"done\"");
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, many));
        QTRY_COMPARE(job(tab, 0).status, QStringLiteral("done"));
        QCOMPARE(bar->value(), 1000);
    }

    void searchFiltersAndSaysWhenNothingMatches() {
        m_fx->service.on(
            "GET", "/api/jobs",
            FakeResponse::json(200,
                               q("[{'id':1,'status':'done','statusLabel':'Hoàn tất','modelTitle':'nhảy đẹp'},"
                                 "{'id':2,'status':'failed','modelTitle':'Chân dung'}]")));
        VideosTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        // The second job is the one the search below hides, which leaves the list without its
        // current row.
        tab->list()->setCurrentIndex(tab->list()->model()->index(1, 0));
        // Spaces around the words and the case of letters, accented ones too, make no difference:
        // this still finds "nhảy đẹp".
        tab->setSearchText(QStringLiteral("  NHẢY "));
        QCOMPARE(tab->shownCount(), 1);
        // The current row was hidden: the keyboard comes back to a row that is marked.
        QCOMPARE(tab->list()->currentIndex().row(), 0);
        // "Hoàn tất" is the first job's status label and not its title, so the search must not
        // find it there.
        tab->setSearchText(QStringLiteral("hoàn"));
        QCOMPARE(tab->shownCount(), 0);
        QVERIFY(tab->findChild<QLabel*>(QStringLiteral("videosNoMatch"))->isVisible());
        QCOMPARE(tab->findChild<QLabel*>(QStringLiteral("videosNoMatch"))->text(),
                 QStringLiteral("Không khớp kết quả nào."));
        tab->setSearchText(QString());
        QCOMPARE(tab->shownCount(), 2);
        QVERIFY(!tab->findChild<QLabel*>(QStringLiteral("videosNoMatch"))->isVisible());
    }

    void shareLink_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("clipboard");
        // Three columns: what the service answers, the message that must show, and what the
        // clipboard then holds. It stays empty wherever no usable link came, as init() cleared it.
        QTest::newRow("link") << FakeResponse::json(200, q("{'shareUrl':'https://q.vn/s/1'}"))
                              << "Đã copy link chia sẻ ✓"
                              << "https://q.vn/s/1";
        QTest::newRow("no link") << FakeResponse::json(200, q("{'shareUrl':''}"))
                                 << "Không lấy được link chia sẻ"
                                 << "";
        for (const char* link :
             {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "https://", "q.vn/s/1"})
            QTest::newRow(link) << FakeResponse::json(200, QByteArray(R"({"shareUrl":")") + link + "\"}")
                                << "Không lấy được link chia sẻ"
                                << "";
        QTest::newRow("not an object") << FakeResponse::json(200, q("['x']")) << "Không lấy được link chia sẻ"
                                       << "";
        // When the service explains its refusal, its own words are shown instead of the general
        // message.
        QTest::newRow("service error")
            << FakeResponse::json(404, q("{'error':'Không tìm thấy job'}")) << "Không tìm thấy job"
            << "";
    }

    void shareLink() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        QFETCH(QString, clipboard);
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':'j/1','status':'done'}]")));
        // The id "j/1" has to be percent-encoded in the path. With a plain slash the request would
        // be for another path and miss this route.
        m_fx->service.on("GET", "/api/jobs/j%2F1/share", answer);
        VideosTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->share(job(tab, 0));
        // `this->` is needed because the fetched column of the same name hides the method.
        QTRY_COMPARE(this->message(), message);
        QCOMPARE(m_clipboard.text, clipboard);
    }

    void saveWritesTheVideo() {
        // The body is 3,145,731 bytes with a tail unlike the rest, so comparing the whole file
        // shows a missing piece as well as a missing end.
        const QByteArray video = QByteArray(3 * 1024 * 1024, 'v') + "end";
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':7,'status':'done'}]")));
        m_fx->service.on("GET", "/v/7", FakeResponse::text(200, video, "video/mp4"));
        m_fx->monitor.markOnline();
        const QString target = m_fx->dir.filePath(QStringLiteral("saved.mp4"));
        m_saveDialog.answer = target;
        VideosTab* tab = openTab(QStringLiteral("  tok.en "));
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->save(job(tab, 0));
        QTRY_COMPARE(message(), QStringLiteral("Đã tải xong ✓"));
        QCOMPARE(m_saveDialog.asked, QStringList{"quilvo-video.mp4"});
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), video);
        // The only job is done, so no refresh is running and the save's request is the last one
        // the service saw.
        const auto request = m_fx->service.requests().constLast();
        QCOMPARE(request.header("accept"), QByteArray("video/mp4"));
        QCOMPARE(request.header("cookie"), QByteArray("quilvo_auth=tok.en")); // trimmed
    }

    void saveFailures_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        // How often the save dialog is opened. It comes only after the whole video has arrived, so
        // a download that fails must leave this at 0.
        QTest::addColumn<int>("dialogs");
        QTest::newRow("404") << FakeResponse::text(404, "gone") << false << "Tải thất bại (HTTP 404)" << 0;
        // A 200 without a body has nothing to save. It is told as a failure too, with its code.
        QTest::newRow("empty body") << FakeResponse::text(200, "") << false << "Tải thất bại (HTTP 200)" << 0;
        // Cancelling has no message of its own: the progress text stays. The single dialog shows
        // that the download itself went through.
        QTest::newRow("cancelled") << FakeResponse::text(200, "video") << true << "Đang tải video…" << 1;
        FakeResponse cut = FakeResponse::text(200, QByteArray(100000, 'x'));
        // The connection closes before the declared 100,000 bytes are sent, so here the length
        // alone gives the cut away.
        cut.closeMidBody = true;
        QTest::newRow("cut off") << cut << false << "Lỗi tải: kết nối bị ngắt giữa chừng" << 0;
        // Cut where no declared length can tell: chunked, and compressed with the connection's end
        // as the body's end.
        FakeResponse chunked;
        // The first chunk is whole. The second declares hexadecimal 1000, that is 4096 bytes, but
        // only 100 follow, and the closing chunk of length 0 never comes.
        chunked.raw = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "5\r\nvideo\r\n1000\r\n" +
                      QByteArray(100, 'v');
        QTest::newRow("chunked, cut off") << chunked << false << "Lỗi tải: kết nối bị ngắt giữa chừng" << 0;
        const QByteArray packed = quilvo::test::gzipped(QByteArray(200'000, 'v') + "the end");
        FakeResponse gzipCut;
        // Without a Content-Length the end of the connection is a regular end of the body in HTTP.
        // Only the gzip stream, stopped halfway, shows that something is missing.
        gzipCut.raw = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Encoding: gzip\r\n"
                      "Connection: close\r\n\r\n" +
                      packed.left(packed.size() / 2);
        QTest::newRow("compressed, cut off")
            << gzipCut << false << "Lỗi tải: kết nối bị ngắt giữa chừng" << 0;
        // Not what its encoding says, and the rest never comes: told at once, not at the time limit.
        FakeResponse damaged;
        damaged.raw = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Encoding: gzip\r\n"
                      "Content-Length: 100000\r\n\r\nnot gzip at all";
        // Only 15 of the 100,000 declared bytes are sent and the connection stays open, so neither
        // an end nor a missing byte count can reveal the damage: the decoding has to.
        damaged.holdOpen = true;
        QTest::newRow("compressed, damaged")
            << damaged << false << "Lỗi tải: dữ liệu nén của video bị hỏng" << 0;
    }

    void saveFailures() {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        QFETCH(int, dialogs);
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':7,'status':'done'}]")));
        m_fx->service.on("GET", "/v/7", answer);
        m_fx->monitor.markOnline();
        const QString target = m_fx->dir.filePath(QStringLiteral("saved.mp4"));
        if (!cancel)
            m_saveDialog.answer = target;
        VideosTab* tab = openTab(QString()); // a blank cookie: no Cookie header
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->save(job(tab, 0));
        // The progress text is already showing while the download runs, so for the cancelled row
        // the message alone would prove nothing. The request is waited for first, then the dialog
        // count.
        QTRY_COMPARE(m_fx->service.count("GET", "/v/7"), 1);
        QTRY_COMPARE(this->message(), message);
        QTRY_COMPARE(m_saveDialog.asked.size(), dialogs);
        // Gives a late message the time to appear: the one found above must also be the last.
        QTest::qWait(50);
        QCOMPARE(this->message(), message);
        QVERIFY(!QFile::exists(target));
        QVERIFY(!m_fx->service.requests().constLast().hasHeader("cookie"));
    }

    // A disk that takes no more (a file-size limit on this process stands in for a full one): the
    // error shows, and a file already at the chosen place keeps its content.
    void saveOnAFullDiskKeepsTheEarlierFile() {
        QUILVO_NEEDS_FULL_DISK();
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':7,'status':'done'}]")));
        // Three times the limit set below, so the write is refused partway and not at its first
        // byte.
        m_fx->service.on("GET", "/v/7", FakeResponse::text(200, QByteArray(3'000'000, 'v'), "video/mp4"));
        m_fx->monitor.markOnline();
        const QString target = m_fx->dir.filePath(QStringLiteral("saved.mp4"));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the video from before") > 0);
        earlier.close();
        m_saveDialog.answer = target;
        VideosTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);

        // The limit holds for the whole process, so it starts only once the earlier file is
        // written and the list is shown. From here on the save is what runs into it.
        quilvo::test::FullDisk full(1'000'000);
        QVERIFY(full.active());
        tab->save(job(tab, 0));
        // The result is kept and checked after the limit is lifted. A failing check leaves the
        // function and writes to the test log, and neither should happen while files are still
        // limited.
        const bool failed =
            QTest::qWaitFor([this] { return message().startsWith(QStringLiteral("Lỗi tải: ")); });
        full.lift();
        QVERIFY2(failed, qPrintable(message()));
        // The disk's refusal in the user's words, not the system's English.
        QCOMPARE(message(), QStringLiteral("Lỗi tải: tệp lớn hơn mức ổ đĩa cho phép"));
        // The earlier content can only survive if the video is not written straight over it, but
        // put in its place once it is complete.
        QCOMPARE(quilvo::test::fileContent(target), QByteArray("the video from before"));
        QCOMPARE(QDir(m_fx->dir.path()).entryList({QStringLiteral("saved*")}, QDir::Files),
                 QStringList{"saved.mp4"}); // nothing half-written beside it
    }

    void saveWhileOfflineWaitsInTheQueue() {
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':7,'status':'done'}]")));
        m_fx->service.on("GET", "/v/7", FakeResponse::text(200, "video", "video/mp4"));
        const QString target = m_fx->dir.filePath(QStringLiteral("later.mp4"));
        m_saveDialog.answer = target;
        VideosTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        // Offline only after the list is shown: a load that succeeds marks the monitor online
        // again, as the retries test shows.
        m_fx->monitor.markOffline();
        tab->save(job(tab, 0));
        QTRY_COMPARE(message(),
                     QStringLiteral("Mất mạng — \"Tải video\" sẽ tự chạy khi có mạng (1 tác vụ chờ)"));
        QCOMPARE(m_fx->monitor.queueLength(), 1);
        // Nothing is asked of the service while the save waits; the download starts from the
        // queue.
        QCOMPARE(m_fx->service.count("GET", "/v/7"), 0);

        // From here the queued save has no tab or window to lean on. It still has to fetch the
        // video, ask the save dialog and write the file.
        m_window.reset(); // the tab goes; the queued download still runs, silently
        m_fx->monitor.markOnline();
        QTRY_VERIFY(QFile::exists(target));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("video"));
    }

    // Three saves queued; once the service is back the first video comes whole and the other two
    // are cut off. Only the saved one counts, and the failures reach the window although the tab
    // that queued them has gone.
    void aFailedReplayedSaveIsNotCountedAsSynced() {
        m_fx->service.on("GET", "/api/jobs",
                         FakeResponse::json(200, q("[{'id':1,'status':'done'},{'id':2,'status':'done'},"
                                                   "{'id':3,'status':'done'}]")));
        m_fx->service.on("GET", "/v/1", FakeResponse::text(200, "video one", "video/mp4"));
        // A body with a declared length that is cut off, for job 2. Job 3 gets the chunked kind
        // below, where no length is declared, so both ways of noticing a cut are tried from the
        // queue.
        FakeResponse cut = FakeResponse::text(200, QByteArray(200'000, 'v'), "video/mp4");
        cut.closeMidBody = true;
        m_fx->service.on("GET", "/v/2", cut);
        FakeResponse chunkedCut = cut;
        chunkedCut.closeMidBody = false;
        // As in saveFailures_data(): one whole chunk of 5 bytes, then 100 bytes of a chunk that
        // declares 4096.
        chunkedCut.raw = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nTransfer-Encoding: chunked\r\n\r\n"
                         "5\r\nvideo\r\n1000\r\n" +
                         QByteArray(100, 'v');
        m_fx->service.on("GET", "/v/3", chunkedCut);
        QStringList told;
        // Listens at the monitor and not at the window, because the window is gone when the queue
        // is replayed.
        m_fx->monitor.setMessageSink([&told](const QString& text) { told << text; });
        const QString target = m_fx->dir.filePath(QStringLiteral("replayed.mp4"));
        m_saveDialog.answer = target;
        VideosTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        m_fx->monitor.markOffline();
        for (int row = 0; row < 3; ++row)
            tab->save(job(tab, row));
        QTRY_COMPARE(m_fx->monitor.queueLength(), 3);

        m_window.reset();
        m_fx->monitor.markOnline();
        QTRY_VERIFY(!m_fx->monitor.flushing() && m_fx->monitor.queueLength() == 0);
        QTRY_VERIFY(told.contains(QStringLiteral("Đã đồng bộ 1 tác vụ ✓")));
        // Each failed save is told on its own, while the count in the message above covers the one
        // that was written.
        QCOMPARE(told.filter(QStringLiteral("Lỗi tải: ")).size(), 2);
        QVERIFY(!told.contains(QStringLiteral("Đã đồng bộ 3 tác vụ ✓")));
        // All three saves would go to the same path, so this also shows that neither cut video
        // replaced the first one.
        QCOMPARE(quilvo::test::fileContent(target), QByteArray("video one"));
        QCOMPARE(m_saveDialog.asked.size(), 1); // no save dialog for a video that did not come
        // The sink refers to the local list `told`, so it has to be removed before this function
        // returns.
        m_fx->monitor.setMessageSink(nullptr);
    }

    void previewPlaysWithTheCookieHeader() {
        m_fx->service.on("GET", "/api/jobs",
                         FakeResponse::json(200, q("[{'id':7,'status':'done','modelTitle':'Nhảy'}]")));
        VideosTab* tab = openTab(QString()); // empty cookie: the header is still sent
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->list()->setFocus();
        tab->list()->setCurrentIndex(tab->list()->model()->index(0, 0));
        // Return presses the row's marked action, which is watching until the arrow keys move it.
        QTest::keyClick(tab->list(), Qt::Key_Return);
        VideoPreviewPage* page = tab->preview();
        QVERIFY(page);
        QCOMPARE(m_players.addresses, QStringList{m_fx->service.baseUrl() + "/v/7"});
        // A save with an empty cookie sends no Cookie header at all; the player is given one with
        // an empty value.
        QCOMPARE(m_players.lastHeaders, (RequestHeaders{{"Cookie", "quilvo_auth="}}));
        QCOMPARE(page->state(), VideoPreviewPage::State::starting);
        // finish() without a text lets the player's start succeed. With a text, as in the next
        // test, the start fails for that reason.
        m_players.last->finish();
        QTRY_COMPARE(page->state(), VideoPreviewPage::State::playing);
        QCOMPARE(m_players.last->plays, 1);
        QTest::keyClick(page, Qt::Key_Space);
        QCOMPARE(page->state(), VideoPreviewPage::State::paused);
        QTest::keyClick(page, Qt::Key_Escape);
        // The page goes through the event loop and not within the key press, hence the wait.
        QTRY_VERIFY(!tab->preview());
        QCOMPARE(m_players.alive, 0); // released
    }

    void previewFailureAndEarlyClose() {
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':7,'status':'done'}]")));
        VideosTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->watch(job(tab, 0));
        // Listening begins after the page has opened, so what is heard below is the failure alone,
        // told once.
        quilvo::test::Announcements heard;
        m_players.last->finish("máy chủ trả về mã 403");
        QTRY_COMPARE(tab->preview()->state(), VideoPreviewPage::State::failed);
        QCOMPARE(tab->preview()->errorText(), QStringLiteral("Không phát được video: máy chủ trả về mã 403"));
        QCOMPARE(heard.notifications(),
                 QStringList{QStringLiteral("Không phát được video: máy chủ trả về mã 403")});
        qobject_cast<QAbstractButton*>(tab->preview()->findChild<QWidget*>(QStringLiteral("closePreview")))
            ->click();
        QTRY_VERIFY(!tab->preview());

        // Closed while starting: released, and nothing plays.
        tab->watch(job(tab, 0));
        QVERIFY(m_players.alive == 1);
        // finish() is not called for this player, so the page closes while the start is still
        // pending. The player is released within the call; the page itself goes a little later,
        // which is why only the page is waited for.
        tab->preview()->closePage();
        QCOMPARE(m_players.alive, 0);
        QTRY_VERIFY(!tab->preview());
    }

    void previewRemembersPlayPauseAndPlaysAgain() {
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, q("[{'id':7,'status':'done'}]")));
        VideosTab* tab = openTab();
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->watch(job(tab, 0));
        VideoPreviewPage* page = tab->preview();
        auto* playPause = page->findChild<QAbstractButton*>(QStringLiteral("playPause"));
        // The page opens on play/pause, a control that says whether it plays (checked).
        QCOMPARE(QApplication::focusWidget(), playPause);
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(playPause);
        QCOMPARE(told->text(QAccessible::Name), QStringLiteral("Phát / tạm dừng"));
        QVERIFY(told->state().checkable);
        // The checked state says what is wanted and not what is happening: nothing plays yet, as
        // the player is still starting.
        QVERIFY(told->state().checked); // to play once started

        // Paused while it starts: it stays paused once it can play.
        QTest::keyClick(playPause, Qt::Key_Space);
        QVERIFY(!told->state().checked);
        m_players.last->finish();
        QTRY_COMPARE(page->state(), VideoPreviewPage::State::paused);
        QVERIFY(!told->state().checked);
        // The start succeeded, but play must not have been called even for a moment.
        QCOMPARE(m_players.last->plays, 0);
        playPause->click();
        QCOMPARE(page->state(), VideoPreviewPage::State::playing);
        QVERIFY(told->state().checked);
        playPause->click();
        QVERIFY(!told->state().checked);
        playPause->click();

        // At the end, play starts it again from the beginning: the video is asked for anew.
        m_players.last->reachEnd();
        QCOMPARE(page->state(), VideoPreviewPage::State::ended);
        QTest::keyClick(page, Qt::Key_Space);
        // A finished player is not rewound: play makes a new one, and the second address is its
        // request. From here `m_players.last` is the new player, with a play count of its own.
        QCOMPARE(m_players.addresses.size(), 2);
        QCOMPARE(m_players.alive, 1); // the finished one is released
        m_players.last->finish();
        QTRY_COMPARE(page->state(), VideoPreviewPage::State::playing);
        QCOMPARE(m_players.last->plays, 1);

        // After a failure, play tries again.
        m_players.last->reachEnd();
        playPause->click();
        m_players.last->finish("máy chủ trả về mã 500");
        QTRY_COMPARE(page->state(), VideoPreviewPage::State::failed);
        QTRY_COMPARE(m_players.alive, 0);
        playPause->click();
        // Four requests in all: the opening, play after the first end, play after the second end,
        // and play after the failure.
        QCOMPARE(m_players.addresses.size(), 4);
        m_players.last->finish();
        QTRY_COMPARE(page->state(), VideoPreviewPage::State::playing);
    }

    // A finished job's three actions, from the keyboard alone and from assistive technology.
    void rowActionsWithoutTheMouse() {
        VideosTab* tab = openFinishedAndMaking();
        QCOMPARE(tab->view(), LoadView::shown);
        QListView* list = tab->list();
        list->setCurrentIndex(list->model()->index(0, 0));
        // Set up after the row is marked and before the list gets the focus, so that the focus
        // moves heard start with the list itself.
        quilvo::test::Announcements heard;
        // Coming into the list, a screen reader lands on the marked row, after the list itself.
        list->setFocus(Qt::TabFocusReason);
        const QString title = list->model()->index(0, 0).data().toString();
        QTRY_COMPARE(heard.lastFocus(), title + QStringLiteral(" (ListItem)"));
        QVERIFY(heard.focusMoves().first().endsWith(QStringLiteral("(List)")));

        // It hears which action Enter will press as the ring moves.
        QTest::keyClick(list, Qt::Key_Right); // "Tải về máy"
        QCOMPARE(heard.notifications(), QStringList{QStringLiteral("Enter: Tải về máy")});
        // Space presses the marked action just as Return does. The dialog is cancelled here, so
        // being asked is the proof.
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_COMPARE(m_saveDialog.asked.size(), 1);
        QTest::keyClick(list, Qt::Key_Right); // "Copy link chia sẻ"
        QTest::keyClick(list, Qt::Key_Right); // stays on the last
        // Staying put says nothing new (between them, the save's own message).
        QCOMPARE(
            heard.notifications().filter(QStringLiteral("Enter: ")),
            (QStringList{QStringLiteral("Enter: Tải về máy"), QStringLiteral("Enter: Copy link chia sẻ")}));
        // The row itself names the action when it is read.
        QVERIFY(QAccessible::queryAccessibleInterface(list)
                    ->child(0)
                    ->text(QAccessible::Description)
                    .endsWith(QStringLiteral(" — Enter: Copy link chia sẻ")));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(m_clipboard.text, QStringLiteral("https://q.vn/s/7"));
        // Two steps back from the third action reach the first. The key after them is the keypad's
        // Enter, which must work like Return.
        QTest::keyClick(list, Qt::Key_Left);
        QTest::keyClick(list, Qt::Key_Left); // "Xem trong app"
        QTest::keyClick(list, Qt::Key_Enter);
        QVERIFY(tab->preview());
        tab->preview()->closePage();
        QTRY_VERIFY(!tab->preview());
        // A job still being made has no actions.
        list->setCurrentIndex(list->model()->index(1, 0));
        // With no action to press, the key must not fall through to opening the job.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!tab->preview());

        // Each row is a list item named by its title, with the actions as its own.
        QAccessibleInterface* listed = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(listed->role(), QAccessible::List);
        QCOMPARE(listed->text(QAccessible::Name), QStringLiteral("Danh sách video"));
        QCOMPARE(listed->childCount(), 2);
        QAccessibleInterface* row = listed->child(0);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Nhảy"));
        QCOMPARE(row->parent(), listed);
        // child() and indexOfChild() have to agree, since assistive technology goes both ways
        // between a list and its rows.
        QCOMPARE(listed->indexOfChild(row), 0);
        QCOMPARE(row->actionInterface()->actionNames(),
                 (QStringList{"Xem trong app", "Tải về máy", "Copy link chia sẻ"}));
        QVERIFY(listed->child(1)->actionInterface()->actionNames().isEmpty());
        // The same link was copied from the keyboard above. Without clearing it, the check below
        // would pass on the old text.
        m_clipboard.text.clear();
        row->actionInterface()->doAction(QStringLiteral("Copy link chia sẻ"));
        QTRY_COMPARE(m_clipboard.text, QStringLiteral("https://q.vn/s/7"));
        row->actionInterface()->doAction(QStringLiteral("Tải về máy"));
        // The second time in this test: the first dialog came from the Space key.
        QTRY_COMPARE(m_saveDialog.asked.size(), 2);
        row->actionInterface()->doAction(QStringLiteral("Xem trong app"));
        QVERIFY(tab->preview());
        tab->preview()->closePage();
        QTRY_VERIFY(!tab->preview());

        // The Menu key opens the same three actions, without holding up the event loop.
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(0, 0));
        m_clipboard.text.clear();
        QTest::keyClick(list, Qt::Key_Menu);
        QMenu* menu = tab->findChild<QMenu*>(QStringLiteral("videoActions"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Xem trong app", "Tải về máy", "Copy link chia sẻ"}));
        // Triggering an action from code does not close the menu as a click would, so it is closed
        // by hand on the next line.
        menu->actions().at(2)->trigger();
        menu->close();
        QTRY_COMPARE(m_clipboard.text, QStringLiteral("https://q.vn/s/7"));
        // The menus share one object name. If this one stayed, the search after Shift+F10 would
        // find it and pass without a new menu.
        QTRY_VERIFY(!tab->findChild<QMenu*>(QStringLiteral("videoActions"))); // gone once closed
        // Shift+F10 opens it too.
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(tab->findChild<QMenu*>(QStringLiteral("videoActions")));
        tab->findChild<QMenu*>(QStringLiteral("videoActions"))->close();
    }

    // Real clicks where the row's buttons are painted, and on the rows themselves.
    void rowActionsWithTheMouse() {
        VideosTab* tab = openFinishedAndMaking();
        QCOMPARE(tab->view(), LoadView::shown);
        QListView* list = tab->list();
        // The rows' rectangles are only meaningful once the window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QRect done = list->visualRect(list->model()->index(0, 0));
        const QRect making = list->visualRect(list->model()->index(1, 0));
        // Clicks go to the viewport: visualRect() gives its coordinates, and it is the viewport
        // that receives a list view's mouse events.
        auto click = [list](const QPoint& at) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        };

        click(JobDelegate::actionRect(done, JobDelegate::Action::save).center());
        QTRY_COMPARE(m_saveDialog.asked.size(), 1);
        // A click on a button must not count as a click on the row as well, which would open the
        // video.
        QVERIFY(!tab->preview());
        click(JobDelegate::actionRect(done, JobDelegate::Action::share).center());
        QTRY_COMPARE(m_clipboard.text, QStringLiteral("https://q.vn/s/7"));
        QVERIFY(!tab->preview());
        click(JobDelegate::actionRect(done, JobDelegate::Action::watch).center());
        QVERIFY(tab->preview());
        tab->preview()->closePage();
        QTRY_VERIFY(!tab->preview());
        // The row's body, left of its buttons: a finished job opens, one being made does not.
        click(QPoint(done.left() + 40, done.center().y()));
        QVERIFY(tab->preview());
        tab->preview()->closePage();
        QTRY_VERIFY(!tab->preview());
        click(QPoint(making.left() + 40, making.center().y()));
        click(JobDelegate::actionRect(making, JobDelegate::Action::save).center());
        // Nothing is expected to happen, so there is no condition to wait for; a short pause gives
        // an unwanted preview or dialog the time to show.
        QTest::qWait(50);
        QVERIFY(!tab->preview());
        QCOMPARE(m_saveDialog.asked.size(), 1);
    }

    void previewKeepsTheKeyboardAndGoesWithItsTab() {
        m_fx->service.on("GET", "/api/jobs",
                         FakeResponse::json(200, q("[{'id':7,'status':'done'},{'id':8,'status':'done'}]")));
        VideosTab* tab = openTab();
        // Qt names a focus widget only in the active window, and the checks below depend on it.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_COMPARE(tab->view(), LoadView::shown);
        tab->list()->setFocus(Qt::TabFocusReason);
        // The second row and not the first, so that coming back to it cannot be mistaken for
        // falling back to the top of the list.
        tab->list()->setCurrentIndex(tab->list()->model()->index(1, 0));
        QTest::keyClick(tab->list(), Qt::Key_Return);
        // The pointer turns null by itself when the page is destroyed, which is how the test can
        // see the page go.
        QPointer<VideoPreviewPage> page = tab->preview();
        QVERIFY(page);

        // Tab and Shift+Tab go round the preview's own buttons only.
        const auto forward = quilvo::test::tabCycle(true);
        const auto backward = quilvo::test::tabCycle(false);
        // Two stops each way. A longer round would mean that the keyboard can reach the tab behind
        // the preview.
        QCOMPARE(forward.size(), 2);
        QCOMPARE(backward.size(), 2);
        for (const auto& stop : forward + backward)
            QVERIFY(stop && page->isAncestorOf(stop));
        // Escape still closes it, from a button too; the keyboard is back on the row it came from.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!page);
        QCOMPARE(QApplication::focusWidget(), tab->list());
        QCOMPARE(tab->list()->currentIndex().row(), 1);

        // It goes with its tab.
        tab->watch(job(tab, 0));
        page = tab->preview();
        // A QObject takes itself off its parent when deleted, so the window does not delete the
        // tab a second time in cleanup().
        delete tab;
        QTRY_VERIFY(!page);
        QCOMPARE(m_players.alive, 0);
    }
};

// The class is declared in a source file, so the code moc makes for its Q_OBJECT has to be
// included below; without it the test would not link.
QUILVO_TEST_MAIN(TestVideosTab)
#include "tst_videos_tab.moc"
