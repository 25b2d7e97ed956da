// How many connections a download keeps busy, decided from what each window brought.

#include "engine/connection_ramp.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;

namespace {

constexpr double mb = 1e6;

} // namespace

class TestConnectionRamp : public QObject {
    Q_OBJECT

private slots:
    void decidesFromEachWindow_data() {
        QTest::addColumn<int>("most");
        QTest::addColumn<QList<double>>("windows"); // MB/s, the first one warming up
        QTest::addColumn<QList<int>>("allowed");    // after each window
        QTest::addColumn<bool>("settled");

        // The line gives one stream all it has: a second would only share it.
        QTest::newRow("lone fast stream") << 16 << QList<double>{300, 200} << QList<int>{1, 1} << true;
        // What the caches gave in the first window says nothing of the line: the stream that
        // follows is held back and gets company at once.
        QTest::newRow("warm-up burst")
            << 16 << QList<double>{400, 20, 30, 50, 80} << QList<int>{1, 2, 4, 8, 16} << true;
        // A stream still rising has not shown its pace: nothing is added until it stops rising.
        QTest::newRow("stream still speeding up")
            << 16 << QList<double>{5, 10, 20, 22, 33} << QList<int>{1, 1, 1, 2, 4} << false;
        // Every connection held to 20 MB/s on a 200 MB/s line: a doubling brings twice as much,
        // so the next step takes four times as many, up to the most allowed.
        QTest::newRow("connections held back, up to sixteen")
            << 16 << QList<double>{20, 20, 40, 160, 190} << QList<int>{1, 2, 8, 16, 16} << true;
        QTest::newRow("held back, then the line fills")
            << 16 << QList<double>{20, 20, 40, 44, 90} << QList<int>{1, 2, 8, 8, 8} << true;
        // A step that brings a little is kept, and the line is taken as full.
        QTest::newRow("line about full")
            << 16 << QList<double>{20, 20, 30, 34, 60} << QList<int>{1, 2, 4, 4, 4} << true;
        // A step that brings nothing is taken back, for good.
        QTest::newRow("step gains nothing")
            << 16 << QList<double>{20, 20, 30, 31, 80} << QList<int>{1, 2, 4, 2, 2} << true;
        QTest::newRow("a slower window after a step")
            << 16 << QList<double>{20, 20, 18} << QList<int>{1, 2, 1} << true;
        QTest::newRow("fewer pieces than connections")
            << 6 << QList<double>{20, 20, 40} << QList<int>{1, 2, 6} << true;
        QTest::newRow("one connection at most") << 1 << QList<double>{1, 1} << QList<int>{1, 1} << true;
    }
    void decidesFromEachWindow() {
        QFETCH(int, most);
        QFETCH(QList<double>, windows);
        QFETCH(QList<int>, allowed);
        QFETCH(bool, settled);
        ConnectionRamp ramp({.most = most, .fastStream = 125'000'000});
        QCOMPARE(ramp.allowed(), 1);
        QList<int> seen;
        for (double rate : windows)
            seen << ramp.window(rate * mb);
        QCOMPARE(seen, allowed);
        QCOMPARE(ramp.allowed(), allowed.last());
        QCOMPARE(ramp.settled(), settled);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestConnectionRamp)
#include "tst_connection_ramp.moc"
