// Large-file downloads against a real local HTTP server: progress lines, skips, failures and what
// stays on disk after each.

#include "async.h"
#include "engine/download_progress.h"
#include "engine/download_resume.h"
#include "engine/file_downloader.h"
#include "fake_service.h"
#include "file_bytes.h"
#include "full_disk.h"
#include "progress_recorder.h"
#include "test_context.h"
#include "test_main.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

// A 206 answer: `body` as the bytes from `from` on of a file of `total` bytes.
FakeResponse partialContent(const QByteArray& body, qint64 from, qint64 total) {
    FakeResponse rest = FakeResponse::file(body);
    rest.status = 206;
    rest.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                              QByteArray::number(total - 1) + '/' +
                                              QByteArray::number(total)});
    return rest;
}

} // namespace

// What the site answers to the request after a cut: given the Range and If-Range it received.
enum class SecondAnswer { rest, ignoresRange, changed, rangeNotSatisfiable, rangeElsewhere };

Q_DECLARE_METATYPE(QList<qint64>)
Q_DECLARE_METATYPE(SecondAnswer)

class TestFileDownloader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeService m_site;

    QString target(const QString& name) { return m_dir.filePath(name); }
    QUrl url(const QByteArray& path) { return QUrl(m_site.baseUrl() + QString::fromLatin1(path)); }

private slots:
    void init() { m_site.clearRequests(); }

    // Which percentages are reported for a sequence of byte counts.
    void progressLines_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<qint64>>("received");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a small first chunk reports 0 %")
            << qint64(1'000'000) << QList<qint64>{5'000, 20'000, 1'000'000}
            << QStringList{"F — 0% (0.00 / 0.00 GB)", "F — 2% (0.00 / 0.00 GB)", "F — 100% (0.00 / 0.00 GB)"};
        QTest::newRow("odd ones are skipped, the next even one comes")
            << qint64(100) << QList<qint64>{1, 3, 5, 7, 8, 8, 9, 10}
            << QStringList{"F — 8% (0.00 / 0.00 GB)", "F — 10% (0.00 / 0.00 GB)"};
        QTest::newRow("past the expected size when none was declared")
            << qint64(2'000'000'000) << QList<qint64>{1'990'000'000, 2'050'000'000, 2'060'000'000}
            << QStringList{"F — 102% (2.05 / 2.00 GB)"};
        QTest::newRow("a declared length of 0 reports nothing")
            << qint64(0) << QList<qint64>{0, 10} << QStringList{};
        QTest::newRow("gigabytes round half up") << qint64(18'400'000'000) << QList<qint64>{1'105'000'000}
                                                 << QStringList{"F — 6% (1.11 / 18.40 GB)"};
    }

    void progressLines() {
        QFETCH(qint64, total);
        QFETCH(QList<qint64>, received);
        QFETCH(QStringList, messages);
        DownloadProgress progress(QStringLiteral("F"), total);
        QStringList seen;
        for (qint64 count : received) {
            if (const auto line = progress.advance(count)) {
                seen << line->message;
                QCOMPARE(line->fraction, double(count) / double(total)); // the exact fraction
            }
        }
        QCOMPARE(seen, messages);
    }

    void gigabytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0.00";
        QTest::newRow("tie goes up") << qint64(125'000'000) << "0.13";
        QTest::newRow("just under a tie") << qint64(124'999'999) << "0.12";
        QTest::newRow("the largest file") << qint64(18'400'000'000) << "18.40";
        QTest::newRow("rounds into the next unit") << qint64(9'995'000'000) << "10.00";
    }

    void gigabytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(gigabytesText(bytes), text);
    }

    void downloadsWithAndWithoutADeclaredLength_data() {
        QTest::addColumn<bool>("declared");
        QTest::newRow("Content-Length") << true;
        QTest::newRow("no Content-Length") << false;
    }

    void downloadsWithAndWithoutADeclaredLength() {
        QFETCH(bool, declared);
        const QByteArray body = randomBytes(3'000'000);
        FakeResponse response = FakeResponse::file(body);
        response.noContentLength = !declared;
        m_site.on("GET", "/file.bin", response);
        const QString path = target(declared ? QStringLiteral("a.bin") : QStringLiteral("b.bin"));
        writeFile(path + QStringLiteral(".tmp"), randomBytes(5'000'000)); // an earlier attempt's leftovers

        ProgressRecorder recorder;
        // Expected 200 MB: without a declared length the lines count against it, and the first
        // chunk (at most a megabyte) is under 1 % of it, so a 0 % line always comes.
        const auto outcome = settle(FileDownloader(2s).download(
            {.url = url("/file.bin"), .path = path, .label = QStringLiteral("Tệp"), .expectedMb = 200},
            {recorder.callback()}));
        QVERIFY(outcome.ok());
        QCOMPARE(fileContent(path), body); // emptied first, never appended to
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
        QCOMPARE(recorder.reports.last().message, QStringLiteral("Tệp xong"));
        QCOMPARE(recorder.reports.last().fraction, std::optional<double>(1.0));
        QVERIFY(!recorder.offThread); // reports reach the caller's thread, never the download's

        const QList<Report> lines = recorder.reports.mid(0, recorder.reports.size() - 1);
        QVERIFY2(!lines.isEmpty(), qPrintable(recorder.messages().join(" / ")));
        qint64 previous = -1;
        for (const Report& report : lines) {
            QCOMPARE(report.title, QStringLiteral("Tệp"));
            QVERIFY2(report.message.endsWith(declared ? QStringLiteral(" / 0.00 GB)")
                                                      : QStringLiteral(" / 0.20 GB)")),
                     qPrintable(report.message));
            const qint64 pct =
                report.message.section(QStringLiteral("— "), 1).section(QLatin1Char('%'), 0, 0).toLongLong();
            QVERIFY2(pct % 2 == 0 && pct > previous, qPrintable(report.message));
            previous = pct;
        }
        QVERIFY(recorder.reports.size() <= 52);
    }

    // A server that compresses although asked for no compression: the file still arrives whole.
    void compressedBodiesAreDecoded_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("declared");
        QTest::newRow("gzip") << QByteArray("gzip") << true;
        QTest::newRow("gzip, no declared length") << QByteArray("gzip") << false;
        QTest::newRow("deflate") << QByteArray("deflate") << true;
    }

    void compressedBodiesAreDecoded() {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, declared);
        // Compresses well: one megabyte of body decodes to many.
        QByteArray content = randomBytes(200'000) + QByteArray(6'000'000, 'z') + randomBytes(1000);
        const QByteArray body = encoding == "gzip" ? gzipped(content) : qCompress(content).mid(4);
        FakeResponse response = FakeResponse::file(body);
        response.headers.append({QByteArray("Content-Encoding"), encoding});
        response.noContentLength = !declared;
        m_site.on("GET", "/packed", response);
        const QString path = target(QStringLiteral("packed-%1").arg(QTest::currentDataTag()));
        ProgressRecorder recorder;
        QVERIFY(
            settle(FileDownloader(2s).download(
                       {.url = url("/packed"), .path = path, .label = QStringLiteral("Gói"), .expectedMb = 7},
                       {recorder.callback()}))
                .ok());
        QCOMPARE(sha256Hex(fileContent(path)), sha256Hex(content));
        QCOMPARE(m_site.requests().constLast().header("Accept-Encoding"), QByteArray("identity"));
        QCOMPARE(recorder.lines().constLast(), QStringLiteral("Gói | Gói xong"));
    }

    void skipsAFileThatIsThereAlready_data() {
        QTest::addColumn<qint64>("present");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("exactly 95 %") << qint64(950'000) << true;
        QTest::newRow("one byte less") << qint64(949'999) << false;
    }

    void skipsAFileThatIsThereAlready() {
        QFETCH(qint64, present);
        QFETCH(bool, skipped);
        m_site.on("GET", "/7zr.exe", FakeResponse::file("fresh"));
        const QString path = target(QStringLiteral("skip-%1").arg(present));
        writeFile(path, QByteArray(present, 'x'));
        ProgressRecorder recorder;
        const auto outcome = settle(FileDownloader(2s).download(
            {.url = url("/7zr.exe"), .path = path, .label = QStringLiteral("7-Zip (nhẹ)"), .expectedMb = 1},
            {recorder.callback()}));
        QVERIFY(outcome.ok());
        QCOMPARE(m_site.count("GET", "/7zr.exe"), skipped ? 0 : 1);
        QCOMPARE(recorder.messages().last(),
                 skipped ? QStringLiteral("7-Zip (nhẹ) đã có — bỏ qua") : QStringLiteral("7-Zip (nhẹ) xong"));
        QCOMPARE(QFileInfo(path).size(), skipped ? present : 5);
    }

    void emptyDeclaredBodyStillArrives() {
        m_site.on("GET", "/empty", FakeResponse::file({}));
        const QString path = target(QStringLiteral("empty"));
        ProgressRecorder recorder;
        QVERIFY(
            settle(FileDownloader(2s).download(
                       {.url = url("/empty"), .path = path, .label = QStringLiteral("E"), .expectedMb = 5},
                       {recorder.callback()}))
                .ok());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(recorder.messages(), QStringList{QStringLiteral("E xong")});
    }

    void followsFiveRedirectsButNotSix() {
        // /hop/N answers with a redirect to /hop/N-1; /hop/0 is the file.
        m_site.otherwise([](const RecordedRequest& request) {
            const QByteArray path = request.path();
            if (!path.startsWith("/hop/"))
                return FakeResponse::text(404, "no");
            const int left = path.mid(5).toInt();
            if (left == 0)
                return FakeResponse::file("arrived");
            return FakeResponse::redirect("/hop/" + QByteArray::number(left - 1));
        });
        const QString five = target(QStringLiteral("five"));
        const auto fiveHops = settle(FileDownloader(2s).download(
            {.url = url("/hop/5"), .path = five, .label = QStringLiteral("R"), .expectedMb = 1}));
        QVERIFY2(fiveHops.ok(), fiveHops.errorWhat().c_str());
        QCOMPARE(fileContent(five), QByteArray("arrived"));

        const QString six = target(QStringLiteral("six"));
        const auto outcome = settle(FileDownloader(2s).download(
            {.url = url("/hop/6"), .path = six, .label = QStringLiteral("R"), .expectedMb = 1}));
        QVERIFY(!outcome.ok());
        QVERIFY(!outcome.errorAs<InstallError>()); // a cause in words, for the installer to add to
        QVERIFY(outcome.errorAs<std::runtime_error>());
        QVERIFY(!QFile::exists(six) && !QFile::exists(six + QStringLiteral(".tmp")));

        // Only to another http(s) address.
        m_site.on("GET", "/elsewhere", FakeResponse::redirect("file:///etc/hostname"));
        const QString local = target(QStringLiteral("local"));
        const auto refused = settle(FileDownloader(2s).download(
            {.url = url("/elsewhere"), .path = local, .label = QStringLiteral("R"), .expectedMb = 1}));
        QVERIFY(!refused.ok());
        QVERIFY(QString::fromStdString(refused.errorWhat()).contains(QStringLiteral("không an toàn")));
        QVERIFY(!QFile::exists(local) && !QFile::exists(local + QStringLiteral(".tmp")));
        m_site.otherwise({});
    }

    // Where a digest comes from, and what happens when the file does not match it.
    void verifiesTheFileBeforeItIsPutInPlace_data() {
        QTest::addColumn<QByteArray>("redirectTag"); // X-Linked-ETag on the redirect; none if empty
        QTest::addColumn<QByteArray>("answerTag");   // X-Linked-ETag on the file's own answer
        QTest::addColumn<bool>("pinGood");           // pinned: the file's digest
        QTest::addColumn<bool>("pinOther");          // pinned: another file's digest
        QTest::addColumn<bool>("accepted");
        const QByteArray body = randomBytes(2'500'000);
        const QByteArray good = '"' + sha256Hex(body) + '"';
        const QByteArray other = '"' + sha256Hex("another file") + '"';
        QTest::newRow("declared on the redirect") << good << QByteArray() << false << false << true;
        QTest::newRow("declared on the redirect, damaged")
            << other << QByteArray() << false << false << false;
        QTest::newRow("declared in capitals") << good.toUpper() << QByteArray() << false << false << true;
        QTest::newRow("declared on the answer") << QByteArray() << good << false << false << true;
        QTest::newRow("the redirect's counts") << good << other << false << false << true;
        QTest::newRow("not a digest: nothing declared")
            << QByteArray("\"abc\"") << QByteArray(sha256Hex("x")) << false << false << true;
        QTest::newRow("nothing declared or pinned") << QByteArray() << QByteArray() << false << false << true;
        QTest::newRow("pinned") << QByteArray() << QByteArray() << true << false << true;
        QTest::newRow("pinned, damaged") << QByteArray() << QByteArray() << false << true << false;
        QTest::newRow("pinned outranks declared") << other << QByteArray() << true << false << true;
    }
    void verifiesTheFileBeforeItIsPutInPlace() {
        QFETCH(QByteArray, redirectTag);
        QFETCH(QByteArray, answerTag);
        QFETCH(bool, pinGood);
        QFETCH(bool, pinOther);
        QFETCH(bool, accepted);
        const QByteArray body = randomBytes(2'500'000);
        FakeResponse hop = FakeResponse::redirect("/storage/model.bin");
        if (!redirectTag.isEmpty())
            hop.headers.append({"X-Linked-ETag", redirectTag});
        hop.headers.append({"X-Linked-Size", QByteArray::number(body.size())});
        FakeResponse file = FakeResponse::file(body);
        file.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
        if (!answerTag.isEmpty())
            file.headers.append({"X-Linked-ETag", answerTag});
        m_site.on("GET", "/resolve/model.bin", hop);
        m_site.on("GET", "/storage/model.bin", file);
        const QByteArray pinned = pinGood    ? sha256Hex(body)
                                  : pinOther ? sha256Hex("another file")
                                             : QByteArray();
        const QString path =
            target(QStringLiteral("verified-%1.bin").arg(QString::fromLatin1(QTest::currentDataTag())));

        const auto outcome = settle(FileDownloader(2s).download({.url = url("/resolve/model.bin"),
                                                                 .path = path,
                                                                 .label = QStringLiteral("Mô hình"),
                                                                 .expectedMb = 2,
                                                                 .pinnedSha256 = pinned}));
        if (accepted) {
            QVERIFY2(outcome.ok(), outcome.errorWhat().c_str());
            QCOMPARE(fileContent(path), body);
        } else {
            QVERIFY(!outcome.ok());
            const std::optional<InstallError> error = outcome.errorAs<InstallError>();
            QVERIFY(error);
            QCOMPARE(error->message(),
                     QStringLiteral("Tệp Mô hình tải về bị hỏng (mã SHA-256 không khớp) nên đã bị xoá — "
                                    "lần cài sau sẽ tải lại từ đầu."));
            // Nothing is left that a later run could take for the file or resume from.
            QVERIFY(!QFile::exists(path));
            QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
            QVERIFY(!readResumePoint(path + QStringLiteral(".tmp")));
        }
    }

    // A resumed file is checked whole: the part an earlier attempt left counts too.
    void aResumedFileIsVerifiedWhole_data() {
        QTest::addColumn<bool>("keptPartIntact");
        QTest::newRow("kept part intact") << true;
        QTest::newRow("kept part damaged on disk") << false;
    }
    void aResumedFileIsVerifiedWhole() {
        QFETCH(bool, keptPartIntact);
        const QByteArray body = randomBytes(3'000'000);
        const qint64 half = body.size() / 2;
        const QString path =
            target(keptPartIntact ? QStringLiteral("resumed-a.bin") : QStringLiteral("resumed-b.bin"));
        const QString temporary = path + QStringLiteral(".tmp");
        QByteArray kept = body.left(half);
        if (!keptPartIntact)
            kept[1000] = char(kept[1000] ^ 0x5a);
        writeFile(temporary, kept);
        QVERIFY(writeResumePoint(temporary, ResumePoint{"\"v1\"", body.size(), std::nullopt}));
        FakeResponse rest = partialContent(body.mid(half), half, body.size());
        rest.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
        m_site.on("GET", "/kept.bin", rest);

        const auto outcome = settle(FileDownloader(2s).download({.url = url("/kept.bin"),
                                                                 .path = path,
                                                                 .label = QStringLiteral("Mô hình"),
                                                                 .expectedMb = 3,
                                                                 .pinnedSha256 = sha256Hex(body)}));
        QCOMPARE(m_site.requests().constLast().header("Range"), "bytes=" + QByteArray::number(half) + '-');
        QCOMPARE(outcome.ok(), keptPartIntact);
        if (keptPartIntact) {
            QCOMPARE(fileContent(path), body);
        } else {
            QVERIFY(!QFile::exists(path) && !QFile::exists(temporary));
            QVERIFY(!readResumePoint(temporary));
        }
    }

    void failuresLeaveTheTargetAlone_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("error"); // empty: the client's own text
        QTest::addColumn<bool>("temporaryKept");
        QTest::newRow("404") << QByteArray("/model") << FakeResponse::text(404, "not here")
                             << QStringLiteral("Tải Mô hình lỗi (HTTP 404)") << false;
        QTest::newRow("500 after a redirect") << QByteArray("/moved") << FakeResponse::text(500, "oops")
                                              << QStringLiteral("Tải Mô hình lỗi (HTTP 500)") << false;
        FakeResponse silent;
        silent.neverAnswer = true;
        QTest::newRow("no headers within the limit")
            << QByteArray("/model") << silent << QStringLiteral("Timeout kết nối — kiểm tra mạng") << false;
        FakeResponse dripping;
        dripping.trickleHeadersMs = 50;
        QTest::newRow("headers that never end")
            << QByteArray("/model") << dripping << QStringLiteral("Timeout kết nối — kiểm tra mạng") << false;
        FakeResponse cut = FakeResponse::file(randomBytes(2'000'000));
        cut.closeMidBody = true;
        QTest::newRow("body cut short") << QByteArray("/model") << cut << QString() << true;
        // Compressed although not asked for, and cut: with its length declared, and without.
        const QByteArray packed = gzipped(randomBytes(2'000'000));
        FakeResponse gzipCut = FakeResponse::file(packed);
        gzipCut.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        gzipCut.closeMidBody = true;
        QTest::newRow("compressed body cut short") << QByteArray("/model") << gzipCut << QString() << true;
        FakeResponse gzipEnds;
        gzipEnds.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n" +
                       packed.left(packed.size() / 2);
        QTest::newRow("compressed stream that stops before its end")
            << QByteArray("/model") << gzipEnds
            << QStringLiteral("Tải Mô hình bị ngắt giữa chừng — kiểm tra mạng rồi thử lại") << true;
        FakeResponse damaged;
        damaged.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 9\r\n\r\nnot gzip!";
        QTest::newRow("compressed body that is not")
            << QByteArray("/model") << damaged
            << QStringLiteral("Tải Mô hình lỗi: dữ liệu nén bị hỏng — hãy cài lại") << false;
        // Headers, part of the body, then nothing more for longer than the stall limit.
        FakeResponse stalls;
        stalls.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + QByteArray(1000, 'm');
        stalls.holdOpen = true;
        QTest::newRow("body that stops coming")
            << QByteArray("/model") << stalls << QStringLiteral("Timeout kết nối — kiểm tra mạng") << true;
    }

    void failuresLeaveTheTargetAlone() {
        QFETCH(QByteArray, address);
        QFETCH(FakeResponse, response);
        QFETCH(QString, error);
        QFETCH(bool, temporaryKept);
        m_site.on("GET", "/model", response);
        m_site.on("GET", "/moved", FakeResponse::redirect("/model"));
        const QString path = target(QStringLiteral("model-%1").arg(QTest::currentDataTag()));
        writeFile(path, "an older, smaller copy");
        const auto outcome = settle(FileDownloader(500ms, 500ms)
                                        .download({.url = url(address),
                                                   .path = path,
                                                   .label = QStringLiteral("Mô hình"),
                                                   .expectedMb = 250}));
        QVERIFY(!outcome.ok());
        if (!error.isEmpty()) {
            QVERIFY(outcome.errorAs<InstallError>());
            QCOMPARE(outcome.errorAs<InstallError>()->message(), error);
        }
        QCOMPARE(fileContent(path), QByteArray("an older, smaller copy"));
        QCOMPARE(QFile::exists(path + QStringLiteral(".tmp")), temporaryKept);
    }

    // A download cut at half, then a second call: the rest when the server can send it, the whole
    // file from zero otherwise; the result is the same bytes either way.
    void resumesWhereTheServerAllows_data() {
        QTest::addColumn<SecondAnswer>("answer");
        QTest::addColumn<QByteArray>("validatorHeader");
        QTest::addColumn<bool>("asksForTheRest");
        QTest::addColumn<int>("requests");
        QTest::newRow("206 with the rest (ETag)") << SecondAnswer::rest << QByteArray("ETag") << true << 2;
        QTest::newRow("206 with the rest (Last-Modified)")
            << SecondAnswer::rest << QByteArray("Last-Modified") << true << 2;
        QTest::newRow("server ignores Range")
            << SecondAnswer::ignoresRange << QByteArray("ETag") << true << 2;
        QTest::newRow("file changed") << SecondAnswer::changed << QByteArray("ETag") << true << 2;
        QTest::newRow("416") << SecondAnswer::rangeNotSatisfiable << QByteArray("ETag") << true << 3;
        QTest::newRow("Content-Range elsewhere")
            << SecondAnswer::rangeElsewhere << QByteArray("ETag") << true << 3;
        QTest::newRow("weak ETag: no validator") << SecondAnswer::rest << QByteArray("W/ETag") << false << 2;
        QTest::newRow("no validator") << SecondAnswer::rest << QByteArray() << false << 2;
    }

    void resumesWhereTheServerAllows() {
        QFETCH(SecondAnswer, answer);
        QFETCH(QByteArray, validatorHeader);
        QFETCH(bool, asksForTheRest);
        QFETCH(int, requests);
        const QByteArray original = randomBytes(3'000'001);
        const QByteArray changed = randomBytes(2'500'000);
        const QByteArray validator = validatorHeader == "ETag" ? QByteArray("\"v1\"")
                                     : validatorHeader == "W/ETag"
                                         ? QByteArray("W/\"v1\"")
                                         : QByteArray("Tue, 15 Dec 2026 10:00:00 GMT");
        const QByteArray header = validatorHeader == "W/ETag" ? QByteArray("ETag") : validatorHeader;
        int served = 0;
        m_site.on("GET", "/big.bin", [&](const RecordedRequest& request) {
            FakeResponse response = FakeResponse::file(original);
            if (!header.isEmpty())
                response.headers.append({header, validator});
            if (++served == 1) {
                response.closeMidBody = true; // the connection drops at half
                return response;
            }
            const QByteArray range = request.header("Range");
            if (range.isEmpty())
                return response; // the whole file, as to anyone
            const qint64 from = range.mid(6, range.size() - 7).toLongLong();
            switch (answer) {
            case SecondAnswer::rest:
                return partialContent(original.mid(from), from, original.size());
            case SecondAnswer::ignoresRange:
                return response;
            case SecondAnswer::changed: {
                FakeResponse now = FakeResponse::file(changed);
                now.headers.append({QByteArray("ETag"), QByteArray("\"v2\"")});
                return now;
            }
            case SecondAnswer::rangeNotSatisfiable:
                return FakeResponse::text(416, "");
            case SecondAnswer::rangeElsewhere: {
                FakeResponse wrong = FakeResponse::file(original.mid(0, 1000));
                wrong.status = 206;
                wrong.headers.append({"Content-Range", "bytes 0-999/" + QByteArray::number(original.size())});
                return wrong;
            }
            }
            return response;
        });
        const QString path = target(QStringLiteral("resume-%1").arg(QTest::currentDataTag()));
        QVERIFY(!settle(FileDownloader(2s).download({.url = url("/big.bin"),
                                                     .path = path,
                                                     .label = QStringLiteral("Mô hình"),
                                                     .expectedMb = 3}))
                     .ok());
        QVERIFY(!QFile::exists(path));
        // What was written before the drop (Qt drops what it had not handed over yet).
        const qint64 kept = QFileInfo(path + QStringLiteral(".tmp")).size();
        QVERIFY(kept > 0 && kept <= original.size() / 2);
        QCOMPARE(QFile::exists(resumeFilePath(path + QStringLiteral(".tmp"))), asksForTheRest);

        // The requests of the second call only: Qt itself may send the cut request once more, on a
        // new connection, before the first call gives up.
        const int before = m_site.count("GET", "/big.bin");
        ProgressRecorder recorder;
        QVERIFY(settle(FileDownloader(2s).download({.url = url("/big.bin"),
                                                    .path = path,
                                                    .label = QStringLiteral("Mô hình"),
                                                    .expectedMb = 3},
                                                   {recorder.callback()}))
                    .ok());
        QCOMPARE(m_site.count("GET", "/big.bin") - before, requests - 1);
        const RecordedRequest second = m_site.requests().at(before);
        QCOMPARE(second.header("Range"),
                 asksForTheRest ? "bytes=" + QByteArray::number(kept) + '-' : QByteArray());
        QCOMPARE(second.header("If-Range"), asksForTheRest ? validator : QByteArray());
        const QByteArray expected = answer == SecondAnswer::changed && asksForTheRest ? changed : original;
        QCOMPARE(sha256Hex(fileContent(path)), sha256Hex(expected));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
        QVERIFY(!QFile::exists(resumeFilePath(path + QStringLiteral(".tmp"))));
        if (answer == SecondAnswer::rest && asksForTheRest) {
            // Progress counts from what was already there: no line below half.
            for (const QString& line : recorder.messages().mid(0, recorder.messages().size() - 1)) {
                const int pct = line.section(QStringLiteral("— "), 1).section(QLatin1Char('%'), 0, 0).toInt();
                QVERIFY2(pct >= 50, qPrintable(line));
            }
        }
    }

    // A server that changed the file but not its validator: the rest it sends cannot make the old
    // file whole. A new total starts over from zero; parts that do not add up are never put in place.
    void aResumeThatDoesNotAddUpIsNeverAccepted_data() {
        QTest::addColumn<bool>("newTotal");
        QTest::newRow("another total") << true;
        QTest::newRow("the old total, a longer rest") << false;
    }

    void aResumeThatDoesNotAddUpIsNeverAccepted() {
        QFETCH(bool, newTotal);
        const QByteArray original = randomBytes(3'000'000);
        const QByteArray longer = randomBytes(3'400'000);
        int served = 0;
        m_site.on("GET", "/same-etag.bin", [&](const RecordedRequest& request) {
            FakeResponse whole = FakeResponse::file(++served == 1 ? original : longer);
            whole.headers.append({QByteArray("ETag"), QByteArray("\"same\"")});
            if (served == 1) {
                whole.closeMidBody = true;
                return whole;
            }
            const QByteArray range = request.header("Range");
            if (range.isEmpty())
                return whole;
            const qint64 from = range.mid(6, range.size() - 7).toLongLong();
            return partialContent(longer.mid(from), from, newTotal ? longer.size() : original.size());
        });
        const QString path = target(QStringLiteral("same-etag-%1").arg(QTest::currentDataTag()));
        const FileDownloader downloader(2s);
        QVERIFY(!settle(downloader.download({.url = url("/same-etag.bin"),
                                             .path = path,
                                             .label = QStringLiteral("Mô hình"),
                                             .expectedMb = 3}))
                     .ok());
        QVERIFY(QFileInfo(path + QStringLiteral(".tmp")).size() > 0);
        const auto second = settle(downloader.download({.url = url("/same-etag.bin"),
                                                        .path = path,
                                                        .label = QStringLiteral("Mô hình"),
                                                        .expectedMb = 3}));
        if (newTotal) {
            QVERIFY(second.ok());
            QCOMPARE(sha256Hex(fileContent(path)), sha256Hex(longer)); // from zero, whole
        } else {
            QVERIFY(second.errorAs<InstallError>());
            QVERIFY2(second.errorAs<InstallError>()->message().startsWith(
                         QStringLiteral("Tải Mô hình lỗi: nhận được ")),
                     qPrintable(second.errorAs<InstallError>()->message()));
            QVERIFY(!QFile::exists(path));
            QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
            QVERIFY(!QFile::exists(resumeFilePath(path + QStringLiteral(".tmp"))));
        }
    }

    // A process file-size limit (ulimit -f) fails the write with its message; the program is not
    // ended by SIGXFSZ.
    void aFileSizeLimitFailsTheWrite() {
        QUILVO_NEEDS_FULL_DISK();
#ifdef Q_OS_UNIX
        m_site.on("GET", "/limited.bin", FakeResponse::file(randomBytes(3'000'000)));
        const QString path = target(QStringLiteral("limited.bin"));
        QProcess child;
        child.setChildProcessModifier([] {
            const rlimit limit{500'000, 500'000};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        child.start(QStringLiteral(QUILVO_DOWNLOAD_CHILD), {url("/limited.bin").toString(), path});
        // The fake site answers on this thread: wait without blocking it.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30'000);
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(output.startsWith(QStringLiteral("failed: Không ghi được Mô hình vào ổ đĩa")),
                 qPrintable(output));
        QVERIFY(!QFile::exists(path));
#endif
    }

    void contentRanges_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("first"); // -1: refused
        QTest::newRow("whole") << QByteArray("bytes 100-199/200") << qint64(100);
        QTest::newRow("unknown total") << QByteArray("bytes 100-199/*") << qint64(-1);
        QTest::newRow("past the end") << QByteArray("bytes 100-200/200") << qint64(-1);
        QTest::newRow("backwards") << QByteArray("bytes 150-100/200") << qint64(-1);
        QTest::newRow("signed") << QByteArray("bytes -1-199/200") << qint64(-1);
        QTest::newRow("other unit") << QByteArray("items 1-2/3") << qint64(-1);
        QTest::newRow("overflowing") << QByteArray("bytes 1-2/99999999999999999999999") << qint64(-1);
    }

    void contentRanges() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, first);
        const auto range = parseContentRange(value);
        QCOMPARE(range ? range->first : -1, first);
    }

    // A disk that takes no more (a file-size limit on this process stands in for a full disk):
    // a clear message, the .tmp kept, the target untouched; once there is room again, the next
    // run ends with the very file the site serves.
    void aFullDiskKeepsWhatArrived() {
        const QByteArray body = randomBytes(4'000'000);
        m_site.on("GET", "/huge.bin", FakeResponse::file(body));
        const QString path = target(QStringLiteral("huge"));
        writeFile(path, "the copy from before");
        QUILVO_NEEDS_FULL_DISK();
        FullDisk full(1'500'000);
        QVERIFY(full.active());
        const auto outcome = settle(FileDownloader(2s).download(
            {.url = url("/huge.bin"), .path = path, .label = QStringLiteral("VAE"), .expectedMb = 4}));
        full.lift();
        QVERIFY(outcome.errorAs<InstallError>());
        QVERIFY2(outcome.errorAs<InstallError>()->message().startsWith(
                     QStringLiteral("Không ghi được VAE vào ổ đĩa")),
                 qPrintable(outcome.errorAs<InstallError>()->message()));
        QCOMPARE(fileContent(path), QByteArray("the copy from before"));
        QVERIFY(QFileInfo(path + QStringLiteral(".tmp")).size() > 0);

        QVERIFY(
            settle(
                FileDownloader(2s).download(
                    {.url = url("/huge.bin"), .path = path, .label = QStringLiteral("VAE"), .expectedMb = 4}))
                .ok());
        QCOMPARE(fileContent(path), body);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
    }

    // The side file cannot be written on a full disk: the download goes on without a way to
    // resume, and nothing half-written is left beside the .tmp.
    void aSideFileTheDiskRefusesLeavesNothing() {
        const QString temporary = target(QStringLiteral("side")) + QStringLiteral(".tmp");
        writeFile(temporary, "start");
        QUILVO_NEEDS_FULL_DISK();
        FullDisk full(8);
        QVERIFY(full.active());
        QVERIFY(!writeResumePoint(temporary, ResumePoint{"\"a-long-validator\"", 1'000'000, std::nullopt}));
        full.lift();
        QVERIFY(!QFileInfo::exists(resumeFilePath(temporary)));
        QVERIFY(!QFileInfo::exists(resumeFilePath(temporary) + QStringLiteral(".new")));
    }

    void unreachableSiteFailsWithTheClientsError() {
        // Port 1 on the loopback: nothing listens there.
        const QUrl address(QStringLiteral("http://127.0.0.1:1/file"));
        const auto outcome = settle(FileDownloader(2s).download({.url = address,
                                                                 .path = target(QStringLiteral("none")),
                                                                 .label = QStringLiteral("X"),
                                                                 .expectedMb = 1}));
        QVERIFY(!outcome.ok());
        QVERIFY(!outcome.errorAs<InstallError>());
    }
};

QUILVO_TEST_GUILESS_MAIN(TestFileDownloader)
#include "tst_file_downloader.moc"
