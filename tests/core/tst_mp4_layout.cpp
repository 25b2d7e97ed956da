#include "core/mp4_layout.h"
#include "mp4_boxes.h"
#include "test_main.h"

#include <QTest>
#include <limits>

using namespace quilvo;
using quilvo::test::mp4Box;
using quilvo::test::mp4LargeBox;

Q_DECLARE_METATYPE(Mp4Start)

class TestMp4Layout : public QObject {
    Q_OBJECT

private slots:
    void whereTheIndexIs_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<Mp4Start>("expected");
        const QByteArray ftyp = mp4Box("ftyp", 24);
        QTest::newRow("fast start") << ftyp + mp4Box("moov", 3000) + mp4Box("mdat", 100'000)
                                    << Mp4Start::indexFirst;
        QTest::newRow("fast start, the media data cut off")
            << ftyp + mp4Box("free", 8) + mp4Box("moov", 3000) + mp4Box("mdat", 100'000).left(5000)
            << Mp4Start::indexFirst;
        QTest::newRow("index at the end")
            << ftyp + mp4Box("mdat", 100'000) + mp4Box("moov", 3000) << Mp4Start::indexAtEnd;
        QTest::newRow("index at the end, after a large media box")
            << ftyp + mp4LargeBox("mdat", 50'000).left(2000) << Mp4Start::indexAtEnd;
        QTest::newRow("index cut off") << ftyp + mp4Box("moov", 3000).left(1000) << Mp4Start::cutShort;
        QTest::newRow("cut before any index") << ftyp + mp4Box("free", 3000).left(100) << Mp4Start::cutShort;
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << Mp4Start::notMp4;
        QTest::newRow("html") << QByteArray("<!doctype html><html><body>nope</body></html>")
                              << Mp4Start::notMp4;
        QTest::newRow("nothing") << QByteArray() << Mp4Start::notMp4;
        QTest::newRow("a box of size 3") << ftyp + QByteArray("\0\0\0\x03moov", 8) << Mp4Start::notMp4;
        QTest::newRow("a box to the end of the file before the index")
            << ftyp + QByteArray("\0\0\0\0free", 8) + mp4Box("moov", 10) << Mp4Start::notMp4;
        // 64-bit sizes near the top of the range: once added to the offset they would wrap it.
        const auto hugeBox = [](const char* type, quint64 size) {
            QByteArray box = mp4LargeBox(type, 0);
            qToBigEndian<quint64>(size, box.data() + 8);
            return box;
        };
        const quint64 top = quint64(std::numeric_limits<qint64>::max());
        QTest::newRow("a box near 2^63 before the index")
            << ftyp + hugeBox("free", top - 8) + mp4Box("moov", 16) << Mp4Start::cutShort;
        QTest::newRow("the first box near 2^63")
            << hugeBox("ftyp", top) + mp4Box("moov", 16) << Mp4Start::cutShort;
        QTest::newRow("an index near 2^63") << ftyp + hugeBox("moov", top - 1) << Mp4Start::cutShort;
        QTest::newRow("a box larger than 2^63") << ftyp + hugeBox("free", top + 1) << Mp4Start::notMp4;
    }

    void whereTheIndexIs() {
        QFETCH(QByteArray, start);
        QFETCH(Mp4Start, expected);
        QCOMPARE(mp4Start(start), expected);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestMp4Layout)
#include "tst_mp4_layout.moc"
