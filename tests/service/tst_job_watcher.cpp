/*
 * Runs a JobWatcher against a fake service and checks when it reads the jobs list and when it
 * signals that a job has ended. A test hands it jobs through observe or watchCreated, sets
 * m_answer for the reads that follow, then waits on the signal spy or on the number of recorded
 * requests. The fixture, watcher and spy are built anew for each test, so counts start at zero.
 * Waiting relies on shortened timings, and the absence of reads is checked by letting several
 * polling intervals pass.
 */
#include "monitor_fixture.h"
#include "service/job_watcher.h"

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
        // The body is longer than one character once an element follows the bracket, so commas
        // fall only between elements. Ids and codes are inserted unescaped and must need no JSON
        // escaping.
        if (body.size() > 1)
            body += ',';
        body += QByteArray(R"({"id":")") + id + R"(","status":")" + status + R"(","modelTitle":"Dance"})";
    }
    return body + ']';
}

} // namespace

class TestJobWatcher : public QObject {
    Q_OBJECT
    std::unique_ptr<MonitorFixture> m_fixture;
    std::unique_ptr<JobWatcher> m_watcher;
    std::unique_ptr<QSignalSpy> m_finished;
    // The handler set in init looks this up at each request, so assigning it in the middle of a
    // test changes the answer to the next read.
    FakeResponse m_answer = FakeResponse::json(200, "[]");

    int reads() const { return m_fixture->service.count("GET", "/api/jobs"); }
    // Gives the job carried by the i-th signal as id and status, such as "1 done". The signal must
    // already have been recorded.
    QString finishedAt(int i) const {
        const auto job = m_finished->at(i).at(0).value<JobRecord>();
        return job.id + QLatin1Char(' ') + job.status;
    }
    // Several turns of the watcher, in which it must not read the list.
    void expectNoReads() {
        const int before = reads();
        // Four polling intervals pass with the event loop running, so a watcher still polling
        // would have had time to send a request.
        QTest::qWait(int(quilvo::test::shortTimings().jobWatch.count()) * 4);
        QCOMPARE(reads(), before);
    }

private slots:
    void init() {
        m_fixture = std::make_unique<MonitorFixture>();
        m_answer = FakeResponse::json(200, "[]");
        m_fixture->service.on("GET", "/api/jobs", [this](const RecordedRequest&) { return m_answer; });
        m_watcher = std::make_unique<JobWatcher>(m_fixture->monitor, quilvo::test::shortTimings(),
                                                 m_fixture->service.baseUrl(), QStringLiteral("sid=1"));
        m_finished = std::make_unique<QSignalSpy>(m_watcher.get(), &JobWatcher::jobFinished);
    }
    // Taken down in reverse order of creation: the spy listens to the watcher, and the watcher was
    // built on the fixture's monitor.
    void cleanup() {
        m_finished.reset();
        m_watcher.reset();
        m_fixture.reset();
    }

    void tellsOnceWhenASeenJobEndsAndThenStops() {
        // Nothing seen unfinished: nothing read.
        m_watcher->observe({job("9", "done")});
        QVERIFY(!m_watcher->polling());
        expectNoReads();

        m_watcher->observe({job("1", "pending"), job("2", "done"), job("3", "processing")});
        // Jobs 1 and 3 count; job 2 was already done when first seen.
        QCOMPARE(m_watcher->unfinishedCount(), 2);
        QVERIFY(m_watcher->polling());
        // A failed read says nothing and the next turn asks again.
        m_answer = FakeResponse::json(500, "{}");
        QTRY_VERIFY(reads() >= 1);
        m_answer = FakeResponse::json(200, "{\"not\":\"a list\"}");
        QTRY_VERIFY(reads() >= 3);
        QCOMPARE(m_finished->count(), 0);
        // Neither an error status nor an object in place of a list makes the watcher forget the
        // two jobs.
        QCOMPARE(m_watcher->unfinishedCount(), 2);

        m_answer = FakeResponse::json(200, listOf({{"1", "done"}, {"2", "done"}, {"3", "processing"}}));
        QTRY_COMPARE(m_finished->count(), 1);
        QCOMPARE(finishedAt(0), QStringLiteral("1 done"));
        QCOMPARE(m_finished->at(0).at(0).value<JobRecord>().title(), QStringLiteral("Dance"));
        // The status "error" is an end as well. Job 1 is listed as done a second time here, yet
        // only job 3 may add a signal.
        m_answer = FakeResponse::json(200, listOf({{"1", "done"}, {"3", "error"}}));
        QTRY_COMPARE(m_finished->count(), 2);
        QCOMPARE(finishedAt(1), QStringLiteral("3 error"));
        QVERIFY(!m_watcher->polling());
        expectNoReads();
        QCOMPARE(m_finished->count(), 2); // each told once, "2" never
    }

    void itsOwnReadsAddNoJob() {
        m_watcher->observe({job("1", "pending")});
        // Job 7 is unfinished but appears only in the watcher's own read, so the count stays at 1.
        m_answer = FakeResponse::json(200, listOf({{"1", "processing"}, {"7", "pending"}}));
        QTRY_VERIFY(reads() >= 2);
        QCOMPARE(m_watcher->unfinishedCount(), 1);
        m_answer = FakeResponse::json(200, listOf({{"1", "done"}, {"7", "pending"}}));
        QTRY_COMPARE(m_finished->count(), 1);
        QVERIFY(!m_watcher->polling()); // "7" was never shown to the user
    }

    void readsNothingWhileTheListIsShownOrTheServiceIsAway() {
        m_watcher->observe({job("1", "processing")});
        m_watcher->setListShown(true);
        QVERIFY(!m_watcher->polling());
        expectNoReads();
        // The list's own refresh still tells.
        m_watcher->observe({job("1", "done")});
        // Checked without waiting: the signal must come during the observe call itself.
        QCOMPARE(m_finished->count(), 1);

        m_watcher->setListShown(false);
        m_watcher->observe({job("2", "processing")});
        QVERIFY(m_watcher->polling());
        // Going offline stops the polling but keeps job 2, so its end is still told after the
        // monitor is back online.
        m_fixture->monitor.markOffline();
        QVERIFY(!m_watcher->polling());
        expectNoReads();
        m_answer = FakeResponse::json(200, listOf({{"2", "done"}}));
        m_fixture->monitor.markOnline();
        QTRY_COMPARE(m_finished->count(), 2);
        QCOMPARE(finishedAt(1), QStringLiteral("2 done"));
    }

    void aNewJobIsWatchedUntilItEndsOrIsGone() {
        // Made just now: a list asked for before it existed may still arrive without it.
        m_watcher->watchCreated(job("5", "pending"));
        QVERIFY(m_watcher->polling());
        // This list lacks job 5, and a single list without it must not drop it.
        m_watcher->observe({job("1", "done")});
        QCOMPARE(m_watcher->unfinishedCount(), 1);
        m_answer = FakeResponse::json(200, listOf({{"5", "error"}}));
        QTRY_COMPARE(m_finished->count(), 1);
        QCOMPARE(finishedAt(0), QStringLiteral("5 error"));

        // One deleted elsewhere is dropped after a few lists without it, untold.
        m_answer = FakeResponse::json(200, "[]");
        m_watcher->watchCreated(job("6", "pending"));
        QTRY_VERIFY(!m_watcher->polling());
        QCOMPARE(m_watcher->unfinishedCount(), 0);
        // The one signal is still that of job 5.
        QCOMPARE(m_finished->count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestJobWatcher)
#include "tst_job_watcher.moc"
