#include "monitor_fixture.h"
#include "service/job_feed.h"
#include "test_main.h"
#include "test_session.h"

#include <QSignalSpy>
#include <QTest>

using namespace quilvo;
using quilvo::test::FakeResponse;
using quilvo::test::MonitorFixture;
using quilvo::test::RecordedRequest;

namespace {

JobRecord job(const char* id, const char* status, const char* title = "Dance") {
    JobRecord record;
    record.id = QString::fromLatin1(id);
    record.status = QString::fromLatin1(status);
    record.modelTitle = QString::fromLatin1(title);
    return record;
}

// The jobs list as the service sends it.
QByteArray listOf(std::initializer_list<std::pair<const char*, const char*>> jobs) {
    QByteArray body = "[";
    for (const auto& [id, status] : jobs) {
        if (body.size() > 1)
            body += ',';
        body += QByteArray(R"({"id":")") + id + R"(","status":")" + status + R"(","modelTitle":"Dance"})";
    }
    return body + ']';
}

} // namespace

class TestJobFeed : public QObject {
    Q_OBJECT
    std::unique_ptr<MonitorFixture> m_fixture;
    JobFeed* m_feed = nullptr; // the session's, which goes with the fixture's monitor
    std::unique_ptr<QSignalSpy> m_finished;
    std::unique_ptr<QSignalSpy> m_published;
    std::unique_ptr<QObject> m_list; // the videos list, while one is on screen
    FakeResponse m_answer = FakeResponse::json(200, "[]");

    int reads() const { return m_fixture->service.count("GET", "/api/jobs"); }
    QString finishedAt(int i) const {
        const auto job = m_finished->at(i).at(0).value<JobRecord>();
        return job.id + QLatin1Char(' ') + job.status;
    }
    // The videos list comes on screen and loads the list the service gives now.
    std::vector<JobRecord> showAndLoad(const QByteArray& answer) {
        m_answer = FakeResponse::json(200, answer);
        m_list = std::make_unique<QObject>();
        m_feed->showList(m_list.get());
        return QCoro::waitFor(m_feed->load());
    }
    // The list the user saw goes.
    void leave() { m_list.reset(); }
    // Several turns of the watcher, in which it must not read the list.
    void expectNoReads() {
        const int before = reads();
        QTest::qWait(int(quilvo::test::shortTimings().jobWatch.count()) * 4);
        QCOMPARE(reads(), before);
    }

private slots:
    void init() {
        m_fixture = std::make_unique<MonitorFixture>();
        m_answer = FakeResponse::json(200, "[]");
        m_fixture->service.on("GET", "/api/jobs", [this](const RecordedRequest&) { return m_answer; });
        Timings timings = quilvo::test::shortTimings();
        timings.videosRefresh = std::chrono::milliseconds(100);
        m_feed = &quilvo::test::sessionFor(m_fixture->monitor, timings, m_fixture->service.baseUrl(),
                                           QStringLiteral("sid=1"))
                      .jobs();
        m_finished = std::make_unique<QSignalSpy>(m_feed, &JobFeed::jobFinished);
        m_published = std::make_unique<QSignalSpy>(m_feed, &JobFeed::listRead);
    }
    void cleanup() {
        m_list.reset();
        m_finished.reset();
        m_published.reset();
        m_fixture.reset();
    }

    void tellsOnceWhenASeenJobEndsAndThenStops() {
        // Nothing seen unfinished: nothing read once the list has gone.
        showAndLoad(listOf({{"9", "done"}}));
        leave();
        QVERIFY(!m_feed->watching());
        expectNoReads();

        showAndLoad(listOf({{"1", "pending"}, {"2", "done"}, {"3", "processing"}}));
        QCOMPARE(m_feed->unfinishedCount(), 2);
        QVERIFY(!m_feed->watching()); // the list on screen refreshes itself
        leave();
        QVERIFY(m_feed->watching());
        // A failed read says nothing and the next turn asks again.
        const int before = reads();
        m_answer = FakeResponse::json(500, "{}");
        QTRY_VERIFY(reads() >= before + 1);
        m_answer = FakeResponse::json(200, "{\"not\":\"a list\"}");
        QTRY_VERIFY(reads() >= before + 3);
        QCOMPARE(m_finished->count(), 0);
        QCOMPARE(m_feed->unfinishedCount(), 2);

        m_answer = FakeResponse::json(200, listOf({{"1", "done"}, {"2", "done"}, {"3", "processing"}}));
        QTRY_COMPARE(m_finished->count(), 1);
        QCOMPARE(finishedAt(0), QStringLiteral("1 done"));
        QCOMPARE(m_finished->at(0).at(0).value<JobRecord>().title(), QStringLiteral("Dance"));
        m_answer = FakeResponse::json(200, listOf({{"1", "done"}, {"3", "error"}}));
        QTRY_COMPARE(m_finished->count(), 2);
        QCOMPARE(finishedAt(1), QStringLiteral("3 error"));
        QVERIFY(!m_feed->watching());
        expectNoReads();
        QCOMPARE(m_finished->count(), 2); // each told once, "2" never
        // The background reads are nobody's list.
        QCOMPARE(m_published->count(), 2);
    }

    void itsOwnReadsAddNoJob() {
        showAndLoad(listOf({{"1", "pending"}}));
        leave();
        m_answer = FakeResponse::json(200, listOf({{"1", "processing"}, {"7", "pending"}}));
        QTRY_VERIFY(reads() >= 3);
        QCOMPARE(m_feed->unfinishedCount(), 1);
        m_answer = FakeResponse::json(200, listOf({{"1", "done"}, {"7", "pending"}}));
        QTRY_COMPARE(m_finished->count(), 1);
        QVERIFY(!m_feed->watching()); // "7" was never shown to the user
    }

    void watchesNothingWhileTheListIsShownOrTheServiceIsAway() {
        showAndLoad(listOf({{"1", "processing"}}));
        QVERIFY(!m_feed->watching());
        // The list's own refresh tells.
        m_answer = FakeResponse::json(200, listOf({{"1", "done"}}));
        QTRY_COMPARE(m_finished->count(), 1);
        QVERIFY(m_feed->refreshing()); // ticks do not decide

        showAndLoad(listOf({{"2", "processing"}}));
        leave();
        QVERIFY(m_feed->watching());
        m_fixture->monitor.markOffline();
        QVERIFY(!m_feed->watching());
        expectNoReads();
        m_answer = FakeResponse::json(200, listOf({{"2", "done"}}));
        m_fixture->monitor.markOnline();
        QTRY_COMPARE(m_finished->count(), 2);
        QCOMPARE(finishedAt(1), QStringLiteral("2 done"));
    }

    void aNewJobIsWatchedUntilItEndsOrIsGone() {
        // Made just now: a list asked for before it existed may still arrive without it.
        m_feed->watchCreated(job("5", "pending"));
        QVERIFY(m_feed->watching());
        showAndLoad(listOf({{"1", "done"}}));
        leave();
        QCOMPARE(m_feed->unfinishedCount(), 1);
        m_answer = FakeResponse::json(200, listOf({{"5", "error"}}));
        QTRY_COMPARE(m_finished->count(), 1);
        QCOMPARE(finishedAt(0), QStringLiteral("5 error"));

        // One deleted elsewhere is dropped after a few lists without it, untold.
        m_answer = FakeResponse::json(200, "[]");
        m_feed->watchCreated(job("6", "pending"));
        QTRY_VERIFY(!m_feed->watching());
        QCOMPARE(m_feed->unfinishedCount(), 0);
        QCOMPARE(m_finished->count(), 1);
    }

    // The list on screen: a load holding a job being made starts the refresh, whose ticks publish
    // without deciding; the next load decides again; nothing read for a list that has gone is
    // published.
    void theListOnScreenIsRefreshedWhileALoadHeldAJobBeingMade() {
        QCOMPARE(showAndLoad(listOf({{"1", "done"}})).size(), size_t(1));
        QVERIFY(!m_feed->refreshing());
        QCOMPARE(m_published->count(), 1);

        QSignalSpy refreshed(m_feed, &JobFeed::refreshed);
        QCoro::waitFor(m_feed->load());
        QVERIFY(!m_feed->refreshing());
        m_answer = FakeResponse::json(200, listOf({{"1", "processing"}}));
        QCoro::waitFor(m_feed->load());
        QVERIFY(m_feed->refreshing());
        m_answer = FakeResponse::json(200, listOf({{"1", "done"}, {"2", "done"}}));
        QTRY_VERIFY(refreshed.count() >= 2);
        QVERIFY(m_feed->refreshing());
        const auto last = m_published->last().at(0).value<std::vector<JobRecord>>();
        QCOMPARE(last.size(), size_t(2));
        QCoro::waitFor(m_feed->load());
        QVERIFY(!m_feed->refreshing());

        // A slow answer that arrives once its list has gone is given back, not published.
        m_answer = FakeResponse::json(200, listOf({{"3", "processing"}}));
        m_answer.delayMs = 150;
        QCoro::Task<std::vector<JobRecord>> late = m_feed->load();
        const int published = m_published->count();
        leave();
        QCOMPARE(QCoro::waitFor(std::move(late)).size(), size_t(1));
        QCOMPARE(m_published->count(), published);
        QVERIFY(!m_feed->refreshing());
        QCOMPARE(m_feed->unfinishedCount(), 0);

        // A new list starts without the refresh of the one before.
        showAndLoad(listOf({{"4", "pending"}}));
        QVERIFY(m_feed->refreshing());
        auto* next = new QObject(m_feed);
        m_feed->showList(next);
        QVERIFY(!m_feed->refreshing());
        delete next;
        QVERIFY(!m_feed->listShown());
    }
};

QUILVO_TEST_GUILESS_MAIN(TestJobFeed)
#include "tst_job_feed.moc"
