// Jobs read tolerantly from /api/jobs: texts, the subtitle's time, and what a search finds.

#include "core/json.h"
#include "service/job_record.h"
#include "test_context.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;
using quilvo::test::q;

// Each sample is dereferenced straight out of parseJson, so it has to be valid JSON. The tolerance
// checked here is about missing members and wrong types, not broken syntax.
class TestJobRecord : public QObject {
    Q_OBJECT

    static JobRecord job(const char* json) { return JobRecord::fromJson(*parseJson(q(json))); }

private slots:
    // A numeric id or title is kept as its text, while a null member stays nullopt so that callers
    // can choose their own fallback.
    void membersBecomeTexts() {
        const JobRecord numeric = job("{'id':1004,'status':'done','statusLabel':null,'modelTitle':12}");
        QCOMPARE(numeric.id, QStringLiteral("1004"));
        QCOMPARE(numeric.statusLabel, std::nullopt);
        QCOMPARE(numeric.modelTitle, std::optional<QString>(QStringLiteral("12")));
        QCOMPARE(numeric.subtitle(), QStringLiteral("done · ")); // the code stands in for the label

        // A bare JSON string still gives a usable record. Without a status the job is neither done
        // nor in progress, so both flags have to be false.
        const JobRecord notAnObject = JobRecord::fromJson(*parseJson(q("'job'")));
        QCOMPARE(notAnObject.id, QString());
        QCOMPARE(notAnObject.title(), QStringLiteral("Video"));
        QVERIFY(!notAnObject.done() && !notAnObject.inProgress());

        // Only an array at the top level is read as a list; an object that wraps one gives no
        // jobs.
        QCOMPARE(readJobs(*parseJson(q("{'jobs':[]}"))).size(), size_t(0));
        QVERIFY(anyInProgress(readJobs(*parseJson(q("[{'status':'done'},{'status':'processing'}]")))));
        QVERIFY(!anyInProgress(readJobs(*parseJson(q("[{'status':'Pending'},3]"))))); // exact codes only
        QCOMPARE(videoAddress(QStringLiteral("http://h:1"), QStringLiteral("7")),
                 QStringLiteral("http://h:1/v/7"));
        // An id stays one segment of the video's path.
        const QUrl tricky(videoAddress(QStringLiteral("http://h:1"), QStringLiteral("../api/me?x#y")));
        // FullyEncoded matters here: the default form of path() decodes %2F to a slash and would
        // hide whether the id had stayed one segment.
        QCOMPARE(tricky.path(QUrl::FullyEncoded), QStringLiteral("/v/..%2Fapi%2Fme%3Fx%23y"));
        QVERIFY(!tricky.hasQuery() && !tricky.hasFragment());
        // Encoding alone cannot protect this id, because dots are left as they are and %2E%2E
        // still counts as a parent step in a URL. The percent sign is therefore encoded as well:
        // "." becomes %2E and then %252E.
        QCOMPARE(videoAddress(QStringLiteral("http://h:1"), QStringLiteral("..")),
                 QStringLiteral("http://h:1/v/%252E%252E"));
    }

    void creationTimeInTheSubtitle() {
        // Day, month and hour lose their leading zero but minutes keep two digits, so
        // 2024-03-05T09:07 reads 5/3 9:07.
        QCOMPARE(job("{'statusLabel':'Hoàn tất','createdAt':'2024-03-05T09:07:00'}").subtitle(),
                 QStringLiteral("Hoàn tất · 5/3 9:07"));
        // Seconds are dropped, not rounded: 23:59:59.123 stays 23:59 on the same day.
        QCOMPARE(job("{'statusLabel':'Xong','createdAt':'2024-12-25T23:59:59.123'}").subtitle(),
                 QStringLiteral("Xong · 25/12 23:59"));
        // A time in UTC is shown in local time.
        const QDateTime utc(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC);
        // The expected text is converted with toLocalTime() too, so the row holds in whatever time
        // zone the test runs.
        QCOMPARE(job("{'statusLabel':'X','createdAt':'2024-03-05T09:07:00Z'}").subtitle(),
                 QStringLiteral("X · ") + formatJobTime(utc.toLocalTime()));
        // A time that cannot be read leaves its place empty but keeps the separator. The number on
        // the next line is not taken as a timestamp either.
        QCOMPARE(job("{'statusLabel':'X','createdAt':'hôm qua'}").subtitle(), QStringLiteral("X · "));
        QCOMPARE(job("{'statusLabel':'X','createdAt':12345}").subtitle(), QStringLiteral("X · "));
    }

    void searchLooksAtTitleAndCode_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("status code") << q("{'status':'done','statusLabel':'Hoàn tất'}") << "done" << true;
        QTest::newRow("label only") << q("{'status':'done','statusLabel':'Hoàn tất'}") << "hoàn" << false;
        QTest::newRow("capitals and spaces") << q("{'modelTitle':'nhảy theo video'}") << "  NHẢY  " << true;
        // "Video" is only what title() displays when there is none; searching for it must not find
        // every untitled job.
        QTest::newRow("no title is not 'Video'") << q("{'status':'done'}") << "video" << false;
        // The search is trimmed to nothing and then matches even a record read from a bare number.
        QTest::newRow("empty search") << q("7") << "   " << true;
        // The search puts the control character 0x1F between the title's end and the code's start,
        // so it must fail even if a key joins the two with that character. The literal is split
        // because "\x1fd" would be read as one longer hex escape.
        QTest::newRow("not across title and code") << q("{'modelTitle':'Múa','status':'done'}")
                                                   << QString::fromUtf8("múa\x1f"
                                                                        "do")
                                                   << false;
        // Joined without a gap, title and code would read "múadone", which contains "ado".
        QTest::newRow("title's end and code's start")
            << q("{'modelTitle':'Múa','status':'done'}") << "ado" << false;
    }

    void searchLooksAtTitleAndCode() {
        QFETCH(QByteArray, element);
        QFETCH(QString, search);
        QFETCH(bool, found);
        QCOMPARE(
            JobSearchKey::of(JobRecord::fromJson(*parseJson(element))).matches(JobSearchKey::query(search)),
            found);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestJobRecord)
#include "tst_job_record.moc"
