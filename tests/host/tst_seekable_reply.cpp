// A network reply as a seekable device of known length, as Windows' media framework reads it: from
// the reply's own thread without waiting, from the framework's threads waiting for the bytes.

#include "fake_service.h"
#include "test_main.h"
#include "video_player/seekable_reply.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QtConcurrent>
#include <memory>

using namespace quilvo;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;

namespace {

QByteArray numberedBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

struct Fetch {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply;
    std::unique_ptr<SeekableReply> device;

    Fetch(FakeService& service, const QByteArray& path, qint64 length) {
        reply.reset(network.get(QNetworkRequest(QUrl(service.baseUrl() + QString::fromLatin1(path)))));
        device = std::make_unique<SeekableReply>(reply.get(), length);
    }
};

// Reads `count` bytes at `at` on a thread of its own, as the media framework does.
QFuture<QByteArray> readElsewhere(SeekableReply& device, qint64 at, qint64 count) {
    return QtConcurrent::run([&device, at, count] {
        if (!device.seek(at))
            return QByteArray("no seek");
        QByteArray bytes(count, Qt::Uninitialized);
        const qint64 got = device.read(bytes.data(), count);
        return got < 0 ? QByteArray("failed") : bytes.left(got);
    });
}

} // namespace

class TestSeekableReply : public QObject {
    Q_OBJECT

private slots:
    // Once here, any part of the body reads back as sent; the declared length bounds it.
    void readsAnywhereWithinTheDeclaredLength() {
        const QByteArray body = numberedBytes(300'000);
        FakeService service;
        service.on("GET", "/v", FakeResponse::file(body));
        Fetch fetch(service, "/v", body.size() - 1000); // a longer body than declared
        QTRY_COMPARE(fetch.device->received(), body.size() - 1000);
        SeekableReply& device = *fetch.device;
        QVERIFY(!device.isSequential());
        QCOMPARE(device.size(), body.size() - 1000);
        QVERIFY(device.seek(200'000));
        QCOMPARE(device.read(50'000), body.mid(200'000, 50'000));
        QVERIFY(device.seek(10));
        QCOMPARE(device.read(20), body.mid(10, 20));
        QVERIFY(device.seek(device.size() - 5));
        QCOMPARE(device.read(100), body.mid(device.size() - 5, 5));
        QVERIFY(device.atEnd());
        QCOMPARE(device.read(10), QByteArray());
    }

    // On the reply's thread a read never waits: what there is, then readyRead as more comes.
    void onTheRepliesThreadAReadGivesWhatThereIs() {
        const QByteArray body = numberedBytes(200'000);
        FakeService service;
        FakeResponse slow = FakeResponse::file(body);
        slow.bytesPerSecond = 400'000;
        service.on("GET", "/v", slow);
        Fetch fetch(service, "/v", body.size());
        SeekableReply& device = *fetch.device;
        int arrivals = 0;
        connect(&device, &QIODevice::readyRead, this, [&arrivals] { ++arrivals; });
        QTRY_VERIFY(device.received() > 0);
        QVERIFY(device.received() < body.size());
        QVERIFY(device.seek(body.size() - 10));
        QVERIFY(!device.atEnd());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(device.read(10), QByteArray());
        QVERIFY2(clock.elapsed() < 100, "the read waited on the reply's own thread");
        QTRY_COMPARE(device.received(), body.size());
        QVERIFY(arrivals > 1);
        QCOMPARE(device.read(10), body.right(10));
    }

    // Elsewhere a read waits for the bytes it asks for; a body cut short, or the device closed,
    // ends the wait with a failure instead of a short read taken for the video's end.
    void elsewhereAReadWaitsForItsBytesOrTheEnd_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("all of it comes") << "whole" << numberedBytes(200'000).right(1000);
        QTest::newRow("the body is cut") << "cut" << QByteArray("failed");
        QTest::newRow("the device is closed") << "closed" << QByteArray("failed");
    }
    void elsewhereAReadWaitsForItsBytesOrTheEnd() {
        QFETCH(QString, ending);
        QFETCH(QByteArray, expected);
        const QByteArray body = numberedBytes(200'000);
        FakeService service;
        FakeResponse answer = FakeResponse::file(body);
        if (ending == QLatin1String("whole"))
            answer.bytesPerSecond = 400'000;
        answer.closeMidBody = ending == QLatin1String("cut");
        answer.neverAnswer = ending == QLatin1String("closed");
        service.on("GET", "/v", answer);
        Fetch fetch(service, "/v", body.size());
        QFuture<QByteArray> tail = readElsewhere(*fetch.device, body.size() - 1000, 1000);
        if (ending == QLatin1String("closed")) {
            QTest::qWait(200);
            QVERIFY2(!tail.isFinished(), "the read did not wait");
            fetch.device->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(tail.isFinished(), 10000);
        QCOMPARE(tail.result(), expected);
        if (ending == QLatin1String("whole"))
            QCOMPARE(fetch.device->received(), body.size());
    }
};

QUILVO_TEST_GUILESS_MAIN(TestSeekableReply)
#include "tst_seekable_reply.moc"
