#include "core/mp4_layout.h"

#include <QtEndian>
#include <QtTest>

using namespace quilvo;

namespace {

// A box: its 32-bit size, its type and `payload` bytes of filler.
QByteArray box(const char* type, qint64 payload) {
    QByteArray out(8, '\0');
    qToBigEndian<quint32>(quint32(8 + payload), out.data());
    out.replace(4, 4, type);
    return out + QByteArray(payload, 'x');
}

// The same with the 64-bit size.
QByteArray largeBox(const char* type, qint64 payload) {
    QByteArray out(16, '\0');
    qToBigEndian<quint32>(1, out.data());
    out.replace(4, 4, type);
    qToBigEndian<quint64>(quint64(16 + payload), out.data() + 8);
    return out + QByteArray(payload, 'x');
}

} // namespace

Q_DECLARE_METATYPE(Mp4Start)

class TestMp4Layout : public QObject {
    Q_OBJECT

private slots:
    void whereTheIndexIs_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<Mp4Start>("expected");
        const QByteArray ftyp = box("ftyp", 24);
        QTest::newRow("fast start") << ftyp + box("moov", 3000) + box("mdat", 100'000)
                                    << Mp4Start::indexFirst;
        QTest::newRow("fast start, the media data cut off")
            << ftyp + box("free", 8) + box("moov", 3000) + box("mdat", 100'000).left(5000)
            << Mp4Start::indexFirst;
        QTest::newRow("index at the end")
            << ftyp + box("mdat", 100'000) + box("moov", 3000) << Mp4Start::indexAtEnd;
        QTest::newRow("index at the end, after a large media box")
            << ftyp + largeBox("mdat", 50'000).left(2000) << Mp4Start::indexAtEnd;
        QTest::newRow("index cut off") << ftyp + box("moov", 3000).left(1000) << Mp4Start::cutShort;
        QTest::newRow("cut before any index") << ftyp + box("free", 3000).left(100) << Mp4Start::cutShort;
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << Mp4Start::notMp4;
        QTest::newRow("html") << QByteArray("<!doctype html><html><body>nope</body></html>")
                              << Mp4Start::notMp4;
        QTest::newRow("nothing") << QByteArray() << Mp4Start::notMp4;
        QTest::newRow("a box of size 3") << ftyp + QByteArray("\0\0\0\x03moov", 8) << Mp4Start::notMp4;
        QTest::newRow("a box to the end of the file before the index")
            << ftyp + QByteArray("\0\0\0\0free", 8) + box("moov", 10) << Mp4Start::notMp4;
    }

    void whereTheIndexIs() {
        QFETCH(QByteArray, start);
        QFETCH(Mp4Start, expected);
        QCOMPARE(mp4Start(start), expected);
    }
};

QTEST_GUILESS_MAIN(TestMp4Layout)
#include "tst_mp4_layout.moc"
