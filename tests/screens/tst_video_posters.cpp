// Poster frames in the videos list: made only for finished rows on screen, two at a time, from a
// byte range of the video with the session, and kept on disk for the next run.

#include "fake_platform.h"
#include "fake_service.h"
#include "monitor_fixture.h"
#include "mp4_boxes.h"
#include "platform/video_frames.h"
#include "screen_window.h"
#include "screens/videos/job_delegate.h"
#include "screens/videos/job_list_model.h"
#include "screens/videos/poster_loader.h"
#include "screens/videos/videos_tab.h"
#include "service/poster_cache.h"
#include "test_context.h"
#include "test_main.h"
#include "test_session.h"

#include <QCoro/QCoroTimer>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <stdexcept>

using namespace quilvo;
using namespace std::chrono_literals;
using quilvo::test::FakeResponse;
using quilvo::test::mp4Box;
using quilvo::test::RecordedRequest;

namespace {

const QByteArray fastStart = mp4Box("ftyp", 24) + mp4Box("moov", 200) + mp4Box("mdat", 2000);
const QByteArray indexAtEnd = mp4Box("ftyp", 24) + mp4Box("mdat", 2000) + mp4Box("moov", 200);
const QColor frameColour(200, 30, 120);

// A frame of `frameColour` with a thin white band across its middle: a picture, not one colour.
QImage aFrame(QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(frameColour);
    for (int y = size.height() * 48 / 100; y < size.height() * 52 / 100; ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.setPixelColor(x, y, Qt::white);
    return frame;
}

// A decoder that takes a moment, counts how many decode at once, and fails on request.
class FakeFrames : public VideoFrames {
public:
    QCoro::Task<QImage> firstFrame(QByteArray start) override {
        ++calls;
        peak = std::max(peak, ++now);
        co_await QCoro::sleepFor(40ms);
        --now;
        if (start.contains("broken"))
            throw std::runtime_error("no frame");
        if (flat) {
            QImage black(360, 640, QImage::Format_RGB32);
            black.fill(Qt::black);
            co_return black;
        }
        co_return aFrame({360, 640});
    }
    bool flat = false; // every frame black, as from a decoder that was not ready
    int calls = 0;
    int now = 0;
    int peak = 0;
};

} // namespace

class TestVideoPosters : public QObject {
    Q_OBJECT
    std::unique_ptr<quilvo::test::MonitorFixture> m_fx;
    std::unique_ptr<quilvo::test::ScreenWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeFrames m_frames;
    quilvo::test::FakeSaveDialog m_saveDialog;
    quilvo::test::FakePlayers m_players;

    // Sixty jobs, the newest first: all finished but 2 (processing) and 3 (error); 4's video keeps
    // its index at the end, 5's is missing and 6's cannot be decoded.
    void serveJobs() {
        QByteArray list = "[";
        for (int id = 1; id <= 60; ++id) {
            const char* status = id == 2 ? "processing" : id == 3 ? "error" : "done";
            list += QStringLiteral(R"(%1{"id":"%2","status":"%3","modelTitle":"Nhảy %2"})")
                        .arg(id > 1 ? "," : "")
                        .arg(id)
                        .arg(QLatin1String(status))
                        .toUtf8();
            const QByteArray body = id == 4 ? indexAtEnd : id == 6 ? fastStart + "broken" : fastStart;
            m_fx->service.on("GET", "/v/" + QByteArray::number(id),
                             id == 5 ? FakeResponse::text(404, "no") : FakeResponse::file(body));
        }
        m_fx->service.on("GET", "/api/jobs", FakeResponse::json(200, list + "]"));
    }

    VideosTab* openTab(std::shared_ptr<PosterCache> cache) {
        m_window = std::make_unique<quilvo::test::ScreenWindow>();
        PlatformServices platform;
        platform.videoFrames = &m_frames;
        platform.saveFileDialog = &m_saveDialog;
        platform.videoPlayers = &m_players;
        Session& session = quilvo::test::sessionFor(m_fx->monitor, quilvo::test::shortTimings(),
                                                    m_fx->service.baseUrl(), QStringLiteral("tok.en"));
        auto* tab = new VideosTab(session, platform, m_window.get());
        tab->setPosterCache(cache);
        m_window->hold(tab);
        return tab;
    }

    // The jobs whose videos were asked for.
    QSet<QString> fetched() const {
        QSet<QString> ids;
        for (const RecordedRequest& request : m_fx->service.requests())
            if (request.path().startsWith("/v/"))
                ids.insert(QString::fromLatin1(request.path().mid(3)));
        return ids;
    }

    static QSet<QString> onScreen(VideosTab* tab) {
        QSet<QString> ids;
        const QRect area = tab->list()->viewport()->rect();
        for (int row = 0; row < tab->list()->model()->rowCount(); ++row) {
            const QModelIndex index = tab->list()->model()->index(row, 0);
            if (tab->list()->visualRect(index).intersects(area))
                ids.insert(index.data(JobListModel::IdRole).toString());
        }
        return ids;
    }

    static bool settled(VideosTab* tab) {
        QTest::qWait(200); // past the wait for the list to settle
        return tab->posters()->running() == 0;
    }

private slots:
    void init() {
        m_fx = std::make_unique<quilvo::test::MonitorFixture>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_frames = {};
        serveJobs();
    }
    void cleanup() {
        m_window.reset();
        m_fx.reset();
    }

    void finishedRowsOnScreenGetPosters() {
        auto cache = std::make_shared<PosterCache>(m_dir->filePath(QStringLiteral("posters")));
        VideosTab* tab = openTab(cache);
        QTRY_COMPARE(tab->jobs()->rowCount(), 60);
        PosterLoader* posters = tab->posters();
        // A finished row's text stands where it will stay: its poster's place is kept before it comes.
        const auto* rows = static_cast<const JobDelegate*>(tab->list()->itemDelegate());
        const QModelIndex first = tab->list()->model()->index(0, 0);
        const QRect textBefore = rows->textArea(tab->list()->visualRect(first), first);
        QTRY_VERIFY(!posters->poster(QStringLiteral("1")).isNull());
        QTRY_VERIFY(settled(tab));
        QCOMPARE(rows->textArea(tab->list()->visualRect(first), first), textBefore);
        QVERIFY(textBefore.left() > PosterLoader::size.width());

        // Rows fit the width: a vertical scroll bar brings no horizontal one.
        QVERIFY(tab->list()->verticalScrollBar()->isVisible());
        QVERIFY(!tab->list()->horizontalScrollBar()->isVisible());
        QCOMPARE(tab->list()->visualRect(tab->list()->model()->index(0, 0)).width(),
                 tab->list()->viewport()->width());

        // Only the finished rows on screen, each once; two decoded at a time at most.
        const QSet<QString> shown = onScreen(tab);
        QVERIFY2(shown.size() >= 7 && shown.size() < 12, qPrintable(QString::number(shown.size())));
        QSet<QString> expected = shown;
        expected.remove(QStringLiteral("2"));
        expected.remove(QStringLiteral("3"));
        QCOMPARE(fetched(), expected);
        QVERIFY(m_frames.peak <= PosterLoader::atOnce);
        QCOMPARE(m_frames.calls, expected.size() - 2); // not 4 (no frame in its first bytes) nor 5 (404)
        for (const RecordedRequest& request : m_fx->service.requests()) {
            if (!request.path().startsWith("/v/"))
                continue;
            QCOMPARE(request.header("Range"), QByteArray("bytes=0-4194303"));
            QCOMPARE(request.header("Cookie"), QByteArray("quilvo_auth=tok.en"));
        }
        // Where no poster can be made the row is as it was.
        for (const char* none : {"2", "3", "4", "5", "6"})
            QVERIFY2(posters->poster(QLatin1String(none)).isNull(), none);

        // The poster is painted at the row's left edge.
        const QRect row = tab->list()->visualRect(tab->list()->model()->index(0, 0));
        const QImage painted = tab->list()->viewport()->grab().toImage();
        const QColor atPoster =
            painted.pixelColor(QPoint(row.left() + 8 + PosterLoader::size.width() / 3, row.top() + 20) *
                               painted.devicePixelRatio());
        QVERIFY2(qAbs(atPoster.red() - frameColour.red()) < 8 &&
                     qAbs(atPoster.blue() - frameColour.blue()) < 8,
                 qPrintable(atPoster.name()));

        // A poster row's marked action keeps its icon inside the ring (the middle is not one colour).
        QListView* list = tab->list();
        list->window()->activateWindow();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentIndex(list->model()->index(0, 0));
        const QPoint watch = JobDelegate::actionRect(row, JobDelegate::Action::watch).center();
        const QImage marked = list->viewport()->grab().toImage();
        QSet<QRgb> colours;
        for (int y = -4; y <= 4; ++y)
            for (int x = -4; x <= 4; ++x)
                colours.insert(marked.pixel((watch + QPoint(x, y)) * marked.devicePixelRatio()));
        QVERIFY(colours.size() > 1);

        // Scrolled to the end: the rows there now, none of those passed on the way.
        tab->list()->verticalScrollBar()->setValue(tab->list()->verticalScrollBar()->maximum());
        QTRY_VERIFY(!posters->poster(QStringLiteral("60")).isNull());
        QTRY_VERIFY(settled(tab));
        QCOMPARE(fetched(), expected + onScreen(tab));
        QVERIFY(!fetched().contains(QStringLiteral("30")));
        QVERIFY(m_frames.peak <= PosterLoader::atOnce);
    }

    // A frame of one colour is no poster: the row keeps its status icon, and nothing is kept on
    // disk that the next run would show for good.
    void aFrameOfOneColourIsNotKept() {
        m_frames.flat = true;
        auto cache = std::make_shared<PosterCache>(m_dir->filePath(QStringLiteral("posters")));
        VideosTab* tab = openTab(cache);
        QTRY_COMPARE(tab->jobs()->rowCount(), 60);
        QTRY_VERIFY(m_frames.calls > 0);
        QTRY_VERIFY(settled(tab));
        QVERIFY(tab->posters()->poster(QStringLiteral("1")).isNull());
        QCOMPARE(cache->read(m_fx->service.baseUrl(), QStringLiteral("1")), QByteArray());
    }

    // The window may close while a poster is being written on the thread pool: the job keeps the
    // cache alive until it is done.
    void theCacheOutlivesTheWindowForItsJobs() {
        auto cache = std::make_shared<PosterCache>(m_dir->filePath(QStringLiteral("posters")));
        const std::weak_ptr<PosterCache> held = cache;
        VideosTab* tab = openTab(std::move(cache));
        QTRY_COMPARE(tab->jobs()->rowCount(), 60);
        QTRY_VERIFY(tab->posters()->running() > 0);
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QTRY_VERIFY(held.expired()); // and nothing was left holding it
    }

    void aSavedVideoGivesItsPosterWithoutAFetch() {
        VideosTab* tab = openTab(nullptr);
        QTRY_COMPARE(tab->jobs()->rowCount(), 60);
        QTRY_VERIFY(settled(tab));
        const QString below = QStringLiteral("40"); // far below the rows on screen
        QVERIFY(!onScreen(tab).contains(below) && !fetched().contains(below));
        const QString savedAt = m_dir->filePath(QStringLiteral("saved.mp4"));
        m_saveDialog.answer = savedAt;

        tab->save(tab->jobs()->job(39));
        QTRY_VERIFY(!tab->posters()->poster(below).isNull());
        QCOMPARE(m_fx->service.count("GET", "/v/40"), 1); // the save's own
        QTRY_COMPARE(m_window->message(), QStringLiteral("Đã tải xong ✓"));
        QCOMPARE(QFileInfo(savedAt).size(), fastStart.size());
    }

    void aVideoPlayedThroughGivesItsPosterWithoutAFetch() {
        VideosTab* tab = openTab(nullptr);
        QTRY_COMPARE(tab->jobs()->rowCount(), 60);
        QTRY_VERIFY(settled(tab));
        const int decoded = m_frames.calls;
        tab->watch(tab->jobs()->job(44)); // job 45, far below the rows on screen
        QTRY_VERIFY(m_players.last);
        m_players.last->finish();
        QTRY_VERIFY(m_players.last->playing);
        m_players.last->first = aFrame({640, 360});
        m_players.last->reachEnd();

        QTRY_VERIFY(!tab->posters()->poster(QStringLiteral("45")).isNull());
        QCOMPARE(tab->posters()->poster(QStringLiteral("45")).toImage().pixelColor(10, 10), frameColour);
        QCOMPARE(m_fx->service.count("GET", "/v/45"), 0); // the fake player fetched nothing either
        QCOMPARE(m_frames.calls, decoded);
    }

    void theNextRunTakesThemFromDisk() {
        openTab(std::make_shared<PosterCache>(m_dir->filePath(QStringLiteral("posters"))));
        QTRY_VERIFY(m_window->findChild<VideosTab*>()->posters()->poster(QStringLiteral("1")).isNull() ==
                    false);
        QTRY_VERIFY(settled(m_window->findChild<VideosTab*>()));
        const int decoded = m_frames.calls;
        QVERIFY(!fetched().isEmpty());

        m_fx->service.clearRequests();
        VideosTab* tab = openTab(std::make_shared<PosterCache>(m_dir->filePath(QStringLiteral("posters"))));
        QTRY_VERIFY(!tab->posters()->poster(QStringLiteral("1")).isNull());
        QTRY_VERIFY(settled(tab));
        QCOMPARE(m_frames.calls, decoded + 1); // 6 again, which could not be decoded
        // Only those with no poster to keep are asked for again.
        QCOMPARE(fetched(), (QSet<QString>{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}));
        QCOMPARE(tab->posters()->made(), 0);
    }
};

QUILVO_TEST_MAIN(TestVideoPosters)
#include "tst_video_posters.moc"
