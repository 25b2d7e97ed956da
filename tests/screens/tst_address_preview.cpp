// The create dialog's previews of its two addresses, against a site of the user's own: what is
// fetched and how (no cookie, a range for a video), what is shown, and what is never fetched.

#include "async.h"
#include "fake_service.h"
#include "mp4_boxes.h"
#include "platform/video_frames.h"
#include "screens/create_video/address_preview.h"
#include "screens/create_video/create_video_dialog.h"
#include "test_context.h"
#include "test_main.h"
#include "test_session.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtEndian>
#include <stdexcept>
#include <zlib.h>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

// A picture of `size` in one colour, encoded as `format` ("PNG", "JPEG").
QByteArray encoded(QSize size, QImage::Format pixels, const char* format) {
    QImage image(size, pixels);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngBytes(QSize size) {
    return encoded(size, QImage::Format_RGB32, "PNG");
}

// A PNG that says it is `size` large, with only a few rows of pixels: what a reader learns of a
// picture's size comes from this header.
QByteArray pngHeaderOf(QSize size) {
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        QByteArray crc(4, '\0');
        const QByteArray covered = type + data;
        qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef*>(covered.constData()), uInt(covered.size()))),
            crc.data());
        return out + covered + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8; // eight bits a channel
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", qCompress(QByteArray(1000, '\0')).mid(4)) + chunk("IEND", {});
}

// Makes a poster of whatever it is given, or fails when told to; remembers what it was given.
class RecordingFrames : public VideoFrames {
public:
    QCoro::Task<QImage> firstFrame(QByteArray start) override {
        given << start;
        if (fail)
            throw std::runtime_error("Could not determine type of stream");
        QImage frame(360, 640, QImage::Format_RGB32);
        frame.fill(Qt::white);
        co_return frame;
    }
    QList<QByteArray> given;
    bool fail = false;
};

} // namespace

class TestAddressPreview : public QObject {
    Q_OBJECT
    FakeService m_service;
    FakeService m_site; // the user's own addresses
    quilvo::test::OwnSession m_session{m_service.baseUrl(), QStringLiteral("tok.en"), previewTimings()};
    RecordingFrames m_frames;
    const QByteArray m_fastStart =
        mp4Box("ftyp", 24) + mp4Box("moov", 4000) + mp4Box("mdat", 6 * 1024 * 1024);

    static Timings previewTimings() {
        Timings timings = shortTimings();
        timings.previewPause = 50ms;
        timings.previewLimit = 2s;
        return timings;
    }

    std::unique_ptr<CreateVideoDialog> openDialog() {
        ModelRecord model;
        model.id = 7;
        model.title = QStringLiteral("Nhảy");
        auto dialog = std::make_unique<CreateVideoDialog>(model, m_session.session, &m_frames);
        dialog->open();
        return dialog;
    }
    QString at(const char* path) const { return m_site.baseUrl() + QLatin1String(path); }
    static AddressPreview* preview(CreateVideoDialog& dialog, int which) {
        return dialog.findChildren<AddressPreview*>().value(which);
    }
    static QLineEdit* field(CreateVideoDialog& dialog, const char* name) {
        return dialog.findChild<QLineEdit*>(QLatin1String(name));
    }

private slots:
    void init() {
        m_site.clearRequests();
        m_frames.given.clear();
        m_frames.fail = false;
    }

    void initTestCase() {
        m_site.on("GET", "/anh.png", FakeResponse::text(200, pngBytes({400, 300}), "image/png"));
        m_site.on("GET", "/missing.png", FakeResponse::text(404, "không có"));
        m_site.on(
            "GET", "/big.jpg",
            FakeResponse::text(200, encoded({6200, 6200}, QImage::Format_RGB888, "JPEG"), "image/jpeg"));
        m_site.on("GET", "/vast.png", FakeResponse::text(200, pngHeaderOf({20000, 20000}), "image/png"));
        m_site.on("GET", "/page.html", FakeResponse::text(200, "<html>trang</html>", "text/html"));
        m_site.on("GET", "/huge.png",
                  FakeResponse::text(200, QByteArray(11 * 1024 * 1024, 'p'), "image/png"));
        m_site.on("GET", "/mau.mp4", [this](const RecordedRequest& request) {
            return FakeResponse::byteRange(m_fastStart, "\"m\"", request);
        });
        m_site.on("GET", "/cuoi.mp4",
                  FakeResponse::text(200, mp4Box("ftyp", 24) + mp4Box("mdat", 100'000) + mp4Box("moov", 400),
                                     "video/mp4"));
        FakeResponse hop = FakeResponse::redirect("/anh.png");
        hop.headers.append({QByteArray("Set-Cookie"), QByteArray("seen=1; Path=/")});
        m_site.on("GET", "/hop.png", hop);
    }

    // What each address shows: a picture, or the line that says why there is none.
    void showsWhatTheAddressPointsAt_data() {
        QTest::addColumn<int>("which"); // 0: the photo field, 1: the video field
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("failPoster");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("line");
        QTest::newRow("a picture") << 0 << "/anh.png" << false << true << QString();
        QTest::newRow("a picture behind a redirect") << 0 << "/hop.png" << false << true << QString();
        QTest::newRow("not found") << 0 << "/missing.png" << false << false
                                   << QStringLiteral("Không tải được ảnh (HTTP 404)");
        QTest::newRow("a page, not a picture")
            << 0 << "/page.html" << false << false << QStringLiteral("Địa chỉ này không phải ảnh");
        QTest::newRow("a picture over 10 MB") << 0 << "/huge.png" << false << false
                                              << QStringLiteral("Ảnh lớn hơn 10 MB nên không xem trước được");
        QTest::newRow("a photo too large to decode whole, read scaled")
            << 0 << "/big.jpg" << false << true << QString();
        QTest::newRow("a picture too large to preview")
            << 0 << "/vast.png" << false << false
            << QStringLiteral("Ảnh quá lớn nên không xem trước được (20000 × 20000 điểm ảnh)");
        QTest::newRow("a video, index first") << 1 << "/mau.mp4" << false << true << QString();
        QTest::newRow("a video whose frame cannot be read")
            << 1 << "/mau.mp4" << true << false << QStringLiteral("Không đọc được khung hình đầu");
        QTest::newRow("a video, index at the end")
            << 1 << "/cuoi.mp4" << false << false
            << QStringLiteral("Video này để phần mục lục ở cuối tệp nên không có khung hình xem trước");
        QTest::newRow("a page, not a video")
            << 1 << "/page.html" << false << false << QStringLiteral("Địa chỉ này không phải video MP4");
    }

    void showsWhatTheAddressPointsAt() {
        QFETCH(int, which);
        QFETCH(QString, path);
        QFETCH(bool, failPoster);
        QFETCH(bool, picture);
        QFETCH(QString, line);
        m_frames.fail = failPoster;
        auto dialog = openDialog();
        field(*dialog, which == 0 ? "photoUrl" : "videoUrl")->setText(m_site.baseUrl() + path);
        AddressPreview* shown = preview(*dialog, which);
        QTRY_VERIFY_WITH_TIMEOUT(shown->hasPicture() || !shown->line().isEmpty(), 5000);
        QCOMPARE(shown->hasPicture(), picture);
        QCOMPARE(shown->line(), line);
        QVERIFY(preview(*dialog, 1 - which)->isHidden());
        // The user's own addresses never get the session's cookie, nor one a site set on the way.
        QVERIFY(!m_site.requests().isEmpty());
        for (const RecordedRequest& request : m_site.requests())
            QVERIFY2(!request.hasHeader("Cookie"), request.target.constData());
        if (which == 1)
            QCOMPARE(m_site.requests().first().header("Range"), QByteArray("bytes=0-4194303"));
        if (picture && which == 1) {
            QCOMPARE(m_frames.given.size(), 1);
            QCOMPARE(m_frames.given.first(), m_fastStart.left(4 * 1024 * 1024));
        }
        QCOMPARE(m_service.requests().size(), 0); // nothing of this goes to the service
    }

    // Texts that are no web address fetch nothing; a text that changes drops what ran for the
    // one before; a preview never stands in the way of "Tạo video".
    void fetchesOnlyWhatIsStillTyped() {
        FakeResponse slow = FakeResponse::text(200, pngBytes({50, 50}), "image/png");
        slow.delayMs = 800;
        m_site.on("GET", "/slow.png", slow);
        auto dialog = openDialog();
        QLineEdit* photo = field(*dialog, "photoUrl");
        for (const char* text : {"anh.png", "ftp://127.0.0.1/anh.png", "file:///etc/hosts", "  "}) {
            photo->setText(QString::fromLatin1(text));
            QTest::qWait(120);
        }
        QCOMPARE(m_site.requests().size(), 0);
        QVERIFY(preview(*dialog, 0)->isHidden());

        // Typed on: only the text standing after the pause is fetched.
        photo->setText(at("/an"));
        photo->setText(at("/slow.png"));
        QTRY_COMPARE(m_site.requests().size(), 1);
        QCOMPARE(m_site.requests().first().path(), QByteArray("/slow.png"));
        photo->setText(at("/missing.png")); // while /slow.png is still on its way
        QTRY_COMPARE(preview(*dialog, 0)->line(), QStringLiteral("Không tải được ảnh (HTTP 404)"));
        QTest::qWait(1000); // /slow.png has answered by now, and is not shown
        QCOMPARE(preview(*dialog, 0)->line(), QStringLiteral("Không tải được ảnh (HTTP 404)"));
        QVERIFY(!preview(*dialog, 0)->hasPicture());

        // The failed preview blocks nothing: the job is asked for.
        m_service.on("POST", "/api/dev/v1/create", FakeResponse::json(200, q("{'jobId':'j1'}")));
        field(*dialog, "videoUrl")->setText(at("/page.html"));
        dialog->findChild<QPushButton*>(QStringLiteral("createButton"))->click();
        QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // A slow address shows that it loads, in the box its picture will take: the dialog does not
    // move when the picture comes, nor when a line comes instead.
    void aSlowAddressShowsItLoadsWhereThePictureWillBe_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("picture");
        QTest::newRow("a picture") << QByteArray("/slow-picture.png") << true;
        QTest::newRow("no picture") << QByteArray("/slow-missing.png") << false;
    }

    void aSlowAddressShowsItLoadsWhereThePictureWillBe() {
        QFETCH(QByteArray, path);
        QFETCH(bool, picture);
        FakeResponse slow = picture ? FakeResponse::text(200, pngBytes({400, 300}), "image/png")
                                    : FakeResponse::text(404, "không có");
        slow.delayMs = 700;
        m_site.on("GET", path, slow);
        auto dialog = openDialog();
        field(*dialog, "photoUrl")->setText(m_site.baseUrl() + QString::fromLatin1(path));
        AddressPreview* shown = preview(*dialog, 0);
        QTRY_VERIFY(shown->loading());
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->hasPicture());
        QCOMPARE(shown->line(), QString()); // nothing to say yet
        QVERIFY(shown->height() >= AddressPreview::pictureBox().height());
        const QRect placed = shown->geometry();
        const QSize dialogSize = dialog->size();
        QTRY_VERIFY(!shown->loading());
        QCOMPARE(shown->hasPicture(), picture);
        QCOMPARE(shown->line().isEmpty(), picture);
        QCoreApplication::processEvents(); // any new layout is in place
        QCOMPARE(shown->geometry(), placed);
        QCOMPARE(dialog->size(), dialogSize);
    }

    void closingTheDialogDropsARunningFetch() {
        FakeResponse silent;
        silent.neverAnswer = true;
        m_site.on("GET", "/silent.png", silent);
        auto dialog = openDialog();
        field(*dialog, "photoUrl")->setText(at("/silent.png"));
        QTRY_COMPARE(m_site.requests().size(), 1);
        dialog.reset();
        // The connection is closed at once, not at the time limit.
        QTRY_COMPARE_WITH_TIMEOUT(m_site.openConnections(), 0, 1000);
    }
};

QUILVO_TEST_MAIN(TestAddressPreview)
#include "tst_address_preview.moc"
