// The jobs model takes a new list in place: never a reset, rows matched by id.

#include "screens/videos/job_list_model.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace quilvo;

namespace {

// Checks that replacing the job list is done through row inserts, removals and changes, so that
// views and the search filter on top keep their place. Short strings stand for records: jobs()
// builds a list from them and ids() turns the model's rows back into the same form, which lets a
// result be compared with its input. Each test fills the model first and only then attaches its
// spies or filter, so that what is counted or searched comes from the later replacement.
std::vector<JobRecord> jobs(const QStringList& items) {
    // "id" or "id:status"
    std::vector<JobRecord> list;
    for (const QString& item : items) {
        JobRecord job;
        job.id = item.section(':', 0, 0);
        // Without a colon this section is empty, so "a" gives a job with no status, while "b:done"
        // gives id "b" and status "done".
        job.status = item.section(':', 1, 1);
        // Every title holds the id as well, which lets the searches below pick one row by "mẫu c"
        // or all of them by "mẫu".
        job.modelTitle = QStringLiteral("Mẫu ") + job.id;
        list.push_back(job);
    }
    return list;
}

// The inverse of jobs(): the colon is left out when the status is empty, so that "a" comes back as
// "a".
QStringList ids(const JobListModel& model) {
    QStringList all;
    for (const JobRecord& job : model.jobs())
        all << (job.status.isEmpty() ? job.id : job.id + ':' + job.status);
    return all;
}

} // namespace

class TestJobListModel : public QObject {
    Q_OBJECT

private slots:
    void replaceChangesOnlyWhatDiffers_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("same") << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("status changes")
            << QStringList{"a:pending", "b:done"} << QStringList{"a:done", "b:done"};
        QTest::newRow("new at the top") << QStringList{"a", "b"} << QStringList{"c", "a", "b"};
        QTest::newRow("removed") << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
        QTest::newRow("moved") << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"};
        QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList{};
        // Two rows share the empty id, and one has to end up on each side of "a", so matching
        // cannot assume that an id is unique.
        QTest::newRow("duplicate ids") << QStringList{"", "", "a"} << QStringList{"", "a", ""};
        QTest::newRow("reversed") << QStringList{"a", "b", "c", "d"} << QStringList{"d", "c", "b", "a"};
    }

    void replaceChangesOnlyWhatDiffers() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        JobListModel model;
        // Attached while the model is empty, so it checks the signals and indexes of both
        // replacements and reports a broken one as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.replace(jobs(before));
        // Created after the first fill, so only the second replacement is counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.replace(jobs(after));
        QCOMPARE(ids(model), after);
        QCOMPARE(resets.size(), 0);
    }

    void aKeptRowKeepsItsIdentity() {
        JobListModel model;
        model.replace(jobs({"a", "b:processing", "c"}));
        // A persistent index is updated by the model's own row signals, so it shows whether the
        // row was kept or removed and made again.
        const QPersistentModelIndex b = model.index(1);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.replace(jobs({"new", "a", "b:done", "c"}));
        QCOMPARE(b.row(), 2); // followed the insertion above it
        QCOMPARE(b.data(JobListModel::StatusRole).toString(), QStringLiteral("done"));
        // Only "b" differs, so the unchanged "a" and "c" must not be announced.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        // A removal here would mean "b" was replaced by a new row instead of updated.
        QCOMPARE(removed.size(), 0);
    }

    void filterFindsTitleOrCode() {
        JobListModel model;
        model.replace(jobs({"1:done", "2:processing", "3:failed"}));
        JobFilterModel filter(&model);
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Surrounding spaces and case are ignored; the match is the status "done" of job 1, as no
        // title contains it.
        filter.setSearchText(QStringLiteral("  DONE "));
        QCOMPARE(filter.rowCount(), 1);
        // Case is ignored beyond ASCII too, so this finds "Mẫu 1", "Mẫu 2" and "Mẫu 3".
        filter.setSearchText(QStringLiteral("MẪU"));
        QCOMPARE(filter.rowCount(), 3);
        filter.setSearchText(QStringLiteral("xyz"));
        QCOMPARE(filter.rowCount(), 0);
        model.replace(jobs({"1:done", "xyz:done"})); // a refresh under a search
        QCOMPARE(filter.rowCount(), 1);
        // Row 0 of the filter is row 1 of the model, since the job before it does not match.
        QCOMPARE(filter.index(0, 0).data(JobListModel::IdRole).toString(), QStringLiteral("xyz"));
    }

    void searchFollowsRowsAsTheyChange() {
        JobListModel model;
        model.replace(jobs({"a", "b", "c"}));
        JobFilterModel filter(&model);
        // Takes the list by value and returns the changed copy, so it can wrap a temporary from
        // jobs().
        auto titled = [](std::vector<JobRecord> list, const QString& id, const QString& title) {
            for (JobRecord& job : list)
                if (job.id == id)
                    job.modelTitle = title;
            return list;
        };
        // A changed title, inserted rows and removed rows are all searched as they now are.
        model.replace(titled(jobs({"new", "a", "b", "c"}), "b", QStringLiteral("Đổi tên")));
        // Set after the rows changed: a search over text remembered from the first fill would
        // still find "Mẫu b" and miss the new title.
        filter.setSearchText(QStringLiteral("đổi"));
        QCOMPARE(filter.rowCount(), 1);
        QCOMPARE(filter.index(0, 0).data(JobListModel::IdRole).toString(), QStringLiteral("b"));
        filter.setSearchText(QStringLiteral("mẫu new"));
        QCOMPARE(filter.rowCount(), 1);
        model.replace(jobs({"c"}));
        filter.setSearchText(QStringLiteral("mẫu c"));
        QCOMPARE(filter.rowCount(), 1);
        // Row "a" was removed by the last replacement, so its old text must be gone from the
        // search as well.
        filter.setSearchText(QStringLiteral("mẫu a"));
        QCOMPARE(filter.rowCount(), 0);

        // A row the view holds (its current row) stays held through a search that keeps it.
        model.replace(jobs({"1", "2", "3"}));
        // Clearing the search brings back all three rows, without which there would be no row 2 to
        // hold.
        filter.setSearchText(QString());
        const QPersistentModelIndex third = filter.index(2, 0);
        // Rows "1" and "2" drop out above it, so the held row moves from 2 to 0.
        filter.setSearchText(QStringLiteral("3"));
        QVERIFY(third.isValid());
        QCOMPARE(third.row(), 0);
        // The held row no longer matches and leaves the filter, which invalidates the index
        // although the job is still in the model.
        filter.setSearchText(QStringLiteral("1"));
        QVERIFY(!third.isValid());
    }
};

// Models need no widgets, so this test runs without a GUI.
QUILVO_TEST_GUILESS_MAIN(TestJobListModel)
#include "tst_job_list_model.moc"
