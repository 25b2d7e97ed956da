// Which bytes each connection of a download in parts asks for.

#include "engine/piece_plan.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;

using Ranges = QList<QPair<qint64, qint64>>;
using Parts = QList<QPair<qint64, qint64>>;

class TestPiecePlan : public QObject {
    Q_OBJECT

    static QString shown(const std::optional<PiecePlan::Range>& range) {
        return range ? QStringLiteral("%1-%2").arg(range->first).arg(range->end) : QStringLiteral("none");
    }

private slots:
    // A file of 100 bytes in pieces of 10; `ops` are what the connections ask of the plan in turn:
    // "continue AT" (the streaming answer reached AT), "ahead FROM LEAD", "lowest", "alone".
    void handsOutPieces_data() {
        QTest::addColumn<Ranges>("done");
        QTest::addColumn<qint64>("firstOffset");
        QTest::addColumn<qint64>("firstEnd");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("results");

        QTest::newRow("from zero") << Ranges{} << qint64(0) << qint64(10) << 9
                                   << QStringList{"continue 10", "ahead 20 3", "lowest", "continue 20"}
                                   << QStringList{"20", "50-60", "20-30", "none"};
        // A new connection starts past the pieces the first answer streams through; with none
        // that far, it takes the last.
        QTest::newRow("ahead of the first answer, else the last")
            << Ranges{} << qint64(0) << qint64(10) << 9
            << QStringList{"ahead 10 3", "ahead 10 9", "ahead 10 9"}
            << QStringList{"40-50", "90-100", "80-90"};
        // Alone on the line: one request for all that follows without a gap.
        QTest::newRow("alone, merged up to a gap") << Ranges{} << qint64(0) << qint64(10) << 9
                                                   << QStringList{"ahead 10 3", "alone", "alone", "lowest"}
                                                   << QStringList{"40-50", "10-40", "50-100", "none"};
        QTest::newRow("resumed after its start")
            << Ranges{{0, 35}} << qint64(35) << qint64(45) << 6
            << QStringList{"lowest", "continue 45", "alone"} << QStringList{"45-55", "none", "55-100"};
        QTest::newRow("holes left by an earlier run")
            << Ranges{{0, 10}, {30, 40}} << qint64(10) << qint64(20) << 7
            << QStringList{"continue 20", "continue 30", "lowest"} << QStringList{"30", "none", "40-50"};
        // Nothing missing: the answer asked for the last byte again, to learn whether the file is
        // still the same; its piece is that byte.
        QTest::newRow("all kept") << Ranges{{0, 100}} << qint64(99) << qint64(100) << 0
                                  << QStringList{"lowest", "ahead 100 1"} << QStringList{"none", "none"};
    }
    void handsOutPieces() {
        QFETCH(Ranges, done);
        QFETCH(qint64, firstOffset);
        QFETCH(qint64, firstEnd);
        QFETCH(int, pieces);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, results);
        ByteRanges kept;
        for (const auto& [first, end] : done)
            kept.add(first, end);
        PiecePlan plan(kept, 100, firstOffset, 10);
        QCOMPARE(plan.firstEnd(), firstEnd);
        QCOMPARE(int(plan.count()), pieces);
        QStringList seen;
        for (const QString& op : ops) {
            const QStringList words = op.split(QLatin1Char(' '));
            if (words[0] == QLatin1String("continue")) {
                const std::optional<qint64> end = plan.continueAt(words[1].toLongLong());
                seen << (end ? QString::number(*end) : QStringLiteral("none"));
            } else if (words[0] == QLatin1String("ahead")) {
                seen << shown(plan.takeAhead(words[1].toLongLong(), words[2].toInt()));
            } else {
                seen << shown(plan.takeLowest(words[0] == QLatin1String("alone")));
            }
        }
        QCOMPARE(seen, results);
    }

    void stealsHalfOfTheLargestPart_data() {
        QTest::addColumn<Parts>("running");
        QTest::addColumn<QString>("expected"); // "index from", or "none"

        QTest::newRow("nothing running") << Parts{} << "none";
        QTest::newRow("the largest") << Parts{{0, 10}, {20, 60}, {70, 80}} << "1 40";
        QTest::newRow("by what is left, not by size") << Parts{{0, 100}, {50, 70}} << "0 50";
        QTest::newRow("exactly twice the smallest") << Parts{{0, 10}} << "0 5";
        QTest::newRow("less than twice") << Parts{{0, 9}, {20, 28}} << "none";
        QTest::newRow("ties go to the first") << Parts{{0, 10}, {10, 20}} << "0 5";
        QTest::newRow("a finished part") << Parts{{30, 30}, {0, 12}} << "1 6";
    }
    void stealsHalfOfTheLargestPart() {
        QFETCH(Parts, running);
        QFETCH(QString, expected);
        std::vector<PiecePlan::Part> parts;
        for (const auto& [next, end] : running)
            parts.push_back({next, end});
        const std::optional<PiecePlan::Steal> half = PiecePlan::steal(parts, 5);
        QCOMPARE(half ? QStringLiteral("%1 %2").arg(half->part).arg(half->from) : QStringLiteral("none"),
                 expected);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestPiecePlan)
#include "tst_piece_plan.moc"
