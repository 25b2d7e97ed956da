// The demo service behind the run command, driven through the program's own client.

#include "async.h"
#include "core/json.h"
#include "demo_service.h"
#include "service/api_client.h"
#include "service/video_download.h"

#include "core/mp4_layout.h"
#include "service/outside_fetch.h"
#include "test_main.h"
#include <QProcess>

#include <QTest>

using namespace quilvo;
using namespace std::chrono_literals;
using quilvo::test::settle;

class TestDemoService : public QObject {
    Q_OBJECT

private slots:
    void startsAloneWithTheReadmePassword() {
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QUILVO_DEMO_PASSWORD"));
        server.setProcessEnvironment(environment);
        server.start(QStringLiteral(QUILVO_DEMO_SERVER), {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine() || server.state() == QProcess::NotRunning, 10000);
        const QString address = QString::fromUtf8(server.readLine()).trimmed();
        QVERIFY2(address.startsWith(QStringLiteral("http://127.0.0.1:")), server.readAllStandardError());
        const ApiClient client(address, std::nullopt);
        QVERIFY(settle(client.signIn(QStringLiteral("quilvo-demo"))).ok());
        server.terminate();
        QVERIFY(server.waitForFinished());
    }

    void signInThenEveryOperation() {
        demo::DemoService service(0, QStringLiteral("mật-khẩu demo"));
        const ApiClient anonymous(service.baseUrl(), std::nullopt);

        QVERIFY(settle(anonymous.ping()).value.value_or(false));
        const auto wrong = settle(anonymous.signIn(QStringLiteral("đoán bừa")));
        QCOMPARE(wrong.errorAs<ApiError>()->code, 401);
        QCOMPARE(wrong.errorAs<ApiError>()->message, QStringLiteral("Sai mật khẩu"));
        QCOMPARE(settle(anonymous.fetchJobs()).errorAs<ApiError>()->code, 401);
        QCOMPARE(settle(anonymous.fetchModels()).value->size(), 4u); // browsable signed out

        const auto session = settle(anonymous.signIn(QStringLiteral("mật-khẩu demo")));
        QVERIFY(session.ok());
        const ApiClient client(service.baseUrl(), *session.value);
        QCOMPARE(settle(client.fetchMe()).value->email, QStringLiteral("demo@quilvo.local"));
        QVERIFY(!settle(client.fetchPricing()).value->packs.empty());

        // One job starts with the demo and is still under way at first.
        const auto seeded = settle(client.fetchJobs());
        QCOMPARE(seeded.value->at(0).status, QStringLiteral("pending"));
        QCOMPARE(seeded.value->at(1).status, QStringLiteral("done"));

        // A new job is listed first and starts pending; a paused model takes none.
        const auto created = settle(client.createJob(QStringLiteral("https://a.vn/anh.jpg"),
                                                     QStringLiteral("https://a.vn/mau.mp4"), 1,
                                                     QStringLiteral("lite"), QStringLiteral("10")));
        QVERIFY(created.ok());
        const auto jobs = settle(client.fetchJobs());
        QCOMPARE(jobs.value->at(0).id, *created.value);
        QCOMPARE(jobs.value->at(0).status, QStringLiteral("pending"));
        const auto paused = settle(client.createJob(QStringLiteral("https://a.vn/anh.jpg"),
                                                    QStringLiteral("https://a.vn/mau.mp4"), 4,
                                                    QStringLiteral("lite"), QStringLiteral("10")));
        QCOMPARE(paused.errorAs<ApiError>()->message, QStringLiteral("Mô hình đang tạm tắt"));
        const auto share = settle(client.fetchShareLink(QStringLiteral("1003")));
        QCOMPARE(*share.value, service.baseUrl() + QStringLiteral("/s/1003"));

        // Keys: created with its secret once, listed with the limit, then revoked.
        const auto key = settle(client.createKey(QStringLiteral("máy dựng"), 120));
        QVERIFY(key.value->startsWith(QStringLiteral("qv_live_")));
        auto keys = settle(client.listKeys());
        QCOMPARE(keys.value->size(), 2u);
        QCOMPARE(keys.value->at(1).limitText, QStringLiteral("120/phút"));
        QVERIFY(key.value->startsWith(keys.value->at(1).prefix));
        QVERIFY(settle(client.deleteKey(keys.value->at(1).id)).ok());
        QCOMPARE(settle(client.listKeys()).value->size(), 1u);
    }

    void servesTheVideoOfAFinishedJobToTheSessionOnly() {
        // The video made when building: an H.264 MP4.
        QFile made(QStringLiteral(QUILVO_DEMO_VIDEO));
        QVERIFY2(made.open(QIODevice::ReadOnly), qPrintable(made.fileName()));
        const QByteArray video = made.readAll();
        QCOMPARE(video.mid(4, 4), QByteArray("ftyp"));
        QVERIFY(video.contains("avc1"));

        demo::DemoService service(0, QStringLiteral("pw"), video);
        const QString session = demo::DemoService::sessionValue();
        const auto fetch = [&](const QString& id, const QString& cookie) {
            return settle(
                downloadVideo(QUrl(service.baseUrl() + QStringLiteral("/v/") + id), cookie, 5000ms));
        };
        auto done = fetch(QStringLiteral("1003"), session);
        QCOMPARE(done.value->status, 200);
        QVERIFY(done.value->file->seek(0));
        QCOMPARE(done.value->file->readAll(), video);
        QCOMPARE(fetch(QStringLiteral("1003"), QString()).value->status, 401);
        QCOMPARE(fetch(QStringLiteral("1002"), session).value->status, 404); // failed: no video
        QCOMPARE(fetch(QStringLiteral("9999"), session).value->status, 404);
    }

    // What a new user types into the create dialog: the demo's own picture, and its video as a
    // fast-start MP4 served in ranges.
    void offersAddressesToPreview() {
        QFile made(QStringLiteral(QUILVO_DEMO_VIDEO));
        QVERIFY(made.open(QIODevice::ReadOnly));
        const QByteArray video = made.readAll();
        const QByteArray photo("\x89PNG\r\n\x1a\n-the-demo-photo", 23);
        demo::DemoService service(0, QStringLiteral("pw"), video, photo);
        OutsideRequest request;
        request.address = QUrl(service.baseUrl() + QStringLiteral("/mau/anh.png"));
        request.limit = 1'000'000;
        const OutsideStart picture = settle(fetchOutsideStart(request)).value.value();
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, QByteArray("image/png"));
        QCOMPARE(picture.bytes, photo);
        request.address = QUrl(service.baseUrl() + QStringLiteral("/mau/mau.mp4"));
        request.limit = 4096;
        request.fromStart = true;
        const OutsideStart start = settle(fetchOutsideStart(request)).value.value();
        QCOMPARE(start.status, 206);
        QCOMPARE(start.bytes, video.left(4096));
        QCOMPARE(mp4Start(video), Mp4Start::indexFirst);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestDemoService)
#include "tst_demo_service.moc"
