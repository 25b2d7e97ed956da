// Large files fetched as byte ranges over several connections, against a real local HTTP server:
// what is asked for, on how many connections, what ends up on disk, and what a later run asks for.

#include "async.h"
#include "engine/background_writer.h"
#include "engine/download_resume.h"
#include "engine/file_downloader.h"
#include "fake_service.h"
#include "file_bytes.h"
#include "progress_recorder.h"
#include "test_context.h"
#include "test_main.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <mutex>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 piece = 512 * 1024;
// A piece a connection of its own asks for: the first answer streams through the pieces after its
// own, and the other connections start eight pieces past the first answer's (the third of them
// here).
constexpr qint64 ownPiece = 11 * piece;

// Small enough for a test: anything from a megabyte on comes in half-megabyte parts.
RangeRules testRules() {
    RangeRules rules;
    rules.connections = 4;
    rules.minimumBytes = 1024 * 1024;
    rules.pieceBytes = piece;
    rules.smallestSteal = 64 * 1024;
    rules.partAttempts = 3;
    rules.retryPause = 50ms;
    rules.rampWindow = 0ms; // a local site is fast enough for one stream: no ramp, or no parts
    return rules;
}

// Generous limits: no case here waits on them, and a loaded machine never meets them.
FileDownloader downloader() {
    return FileDownloader(10s, 10s, testRules());
}

// The first byte a request's Range asks for; -1 without one.
qint64 rangeStart(const RecordedRequest& request) {
    const QByteArray range = request.header("Range");
    return range.startsWith("bytes=") ? range.mid(6, range.indexOf('-') - 6).toLongLong() : -1;
}

// [first, end) of a closed "bytes=a-b"; nothing for an open one.
std::optional<ByteRanges::Range> closedRange(const RecordedRequest& request) {
    const QByteArray range = request.header("Range");
    const qsizetype dash = range.indexOf('-');
    if (!range.startsWith("bytes=") || dash < 0 || dash + 1 == range.size())
        return std::nullopt;
    return ByteRanges::Range{range.mid(6, dash - 6).toLongLong(), range.mid(dash + 1).toLongLong() + 1};
}

// `file` as a hub serves it: byte ranges, with its SHA-256 declared on every answer (a file whose
// digest is not known is never put together from parts).
FakeResponse hubRange(const QByteArray& file, const QByteArray& digest, const QByteArray& etag,
                      const RecordedRequest& request) {
    FakeResponse response = FakeResponse::byteRange(file, etag, request);
    response.headers.append({QByteArray("X-Linked-ETag"), '"' + digest + '"'});
    return response;
}

QString statusOf(const QString& path) {
    return QStringLiteral("target %1, .tmp %2, side file %3")
        .arg(QFile::exists(path) ? QStringLiteral("there") : QStringLiteral("gone"),
             QFile::exists(path + QStringLiteral(".tmp")) ? QStringLiteral("kept") : QStringLiteral("gone"),
             QFile::exists(resumeFilePath(path + QStringLiteral(".tmp"))) ? QStringLiteral("kept")
                                                                          : QStringLiteral("gone"));
}

} // namespace

// What the site does.
enum class Site {
    servesRanges,
    ignoresRanges,
    answersPartsWhole,
    cutsOnePart,
    declaresAnotherDigest,
    changesMidway,
    shiftsRanges,    // every part answered 4096 bytes past what was asked for
    answersTheStart, // every part answered with the file's first bytes
    unknownLength,   // every part's Content-Range says "/*"
    oneInFiveWrong,  // every fifth part shifted
    declaresNoDigest // serves ranges, but nothing tells a whole file from one mixed of two versions
};
Q_DECLARE_METATYPE(Site)

class TestPartedDownload : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeService m_site;
    const QByteArray m_file = randomBytes(6 * 1024 * 1024 + 321); // an odd size: the last part is short
    const QByteArray m_digest = sha256Hex(m_file);

    QString target(const QString& name) { return m_dir.filePath(name); }
    QUrl url(const QByteArray& path) { return QUrl(m_site.baseUrl() + QString::fromLatin1(path)); }
    QList<RecordedRequest> requestsFor(const QByteArray& path) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& request : m_site.requests())
            if (request.path() == path)
                out << request;
        return out;
    }

private slots:
    void init() { m_site.clearRequests(); }

    void fetchesInParts_data() {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QString>("failure"); // empty: the file is in place, byte for byte
        QTest::addColumn<QString>("afterwards");
        const QString inPlace = QStringLiteral("target there, .tmp gone, side file gone");
        const QString nothing = QStringLiteral("target gone, .tmp gone, side file gone");
        QTest::newRow("ranges served") << Site::servesRanges << QString() << inPlace;
        QTest::newRow("ranges ignored: one stream") << Site::ignoresRanges << QString() << inPlace;
        QTest::newRow("parts answered with the whole file: one stream")
            << Site::answersPartsWhole << QString() << inPlace;
        QTest::newRow("a part's connection cut: asked for again")
            << Site::cutsOnePart << QString() << inPlace;
        // A 206 that is not the part asked for is cut at once and asked again; a site that keeps
        // answering so gets one stream, never a connection left waiting.
        QTest::newRow("parts answered shifted: one stream") << Site::shiftsRanges << QString() << inPlace;
        QTest::newRow("parts answered with the start: one stream")
            << Site::answersTheStart << QString() << inPlace;
        QTest::newRow("parts of unknown length: one stream") << Site::unknownLength << QString() << inPlace;
        QTest::newRow("one part in five shifted: asked again")
            << Site::oneInFiveWrong << QString() << inPlace;
        QTest::newRow("no digest: one stream") << Site::declaresNoDigest << QString() << inPlace;
        QTest::newRow("digest mismatch")
            << Site::declaresAnotherDigest
            << QStringLiteral("Tệp Mô hình tải về bị hỏng (mã SHA-256 không khớp) nên đã bị xoá — "
                              "lần cài sau sẽ tải lại từ đầu.")
            << nothing;
        QTest::newRow("file changed while it comes")
            << Site::changesMidway
            << QStringLiteral("Tệp Mô hình trên máy chủ đã thay đổi trong lúc tải nên phần đã tải bị xoá — "
                              "lần cài sau sẽ tải lại từ đầu.")
            << nothing;
    }

    void fetchesInParts() {
        QFETCH(Site, site);
        QFETCH(QString, failure);
        QFETCH(QString, afterwards);
        const QByteArray path = "/model-" + QByteArray::number(int(site)) + ".bin";
        bool cut = false;
        int parts = 0;
        m_site.on("GET", path, [&](const RecordedRequest& request) {
            const QByteArray declared = site == Site::declaresAnotherDigest ? sha256Hex("another") : m_digest;
            FakeResponse response = FakeResponse::byteRange(m_file, "\"v1\"", request);
            // The first answer declares the digest, as a hub's does.
            if (rangeStart(request) < 0 && site != Site::declaresNoDigest)
                response.headers.append({QByteArray("X-Linked-ETag"), '"' + declared + '"'});
            switch (site) {
            case Site::ignoresRanges:
                response = FakeResponse::file(m_file);
                response.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
                break;
            case Site::cutsOnePart:
                if (rangeStart(request) == ownPiece && !cut) {
                    cut = true;
                    response.closeMidBody = true;
                }
                break;
            case Site::answersPartsWhole: // says it serves ranges, then sends the whole file
                if (rangeStart(request) >= 0) {
                    response = FakeResponse::file(m_file);
                    response.headers.append({QByteArray("ETag"), QByteArray("\"v1\"")});
                    response.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
                }
                break;
            case Site::changesMidway:
                if (rangeStart(request) >= 0) {
                    response = FakeResponse::file(randomBytes(m_file.size()));
                    response.headers.append({QByteArray("ETag"), QByteArray("\"v2\"")});
                }
                break;
            case Site::shiftsRanges:
            case Site::answersTheStart:
            case Site::unknownLength:
            case Site::oneInFiveWrong: {
                const std::optional<ByteRanges::Range> asked = closedRange(request);
                if (!asked || (site == Site::oneInFiveWrong && ++parts % 5 != 0))
                    break;
                const qint64 size = m_file.size();
                const qint64 shift = site == Site::answersTheStart ? -asked->first
                                     : site == Site::unknownLength ? 0
                                                                   : 4096;
                const qint64 first = std::min(asked->first + shift, size - 1);
                const qint64 last = std::min(asked->end - 1 + shift, size - 1);
                response.body = m_file.mid(first, last - first + 1);
                response.headers.removeIf([](const auto& header) { return header.first == "Content-Range"; });
                response.headers.append(
                    {QByteArray("Content-Range"),
                     "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
                         (site == Site::unknownLength ? QByteArray("*") : QByteArray::number(size))});
                break;
            }
            default:
                break;
            }
            return response;
        });
        const QString file = target(QString::fromLatin1(path.mid(1)));
        ProgressRecorder recorder;
        const auto outcome = settle(downloader().download(
            {.url = url(path), .path = file, .label = QStringLiteral("Mô hình"), .expectedMb = 6},
            {recorder.callback(), recorder.transferCallback()}));
        QCOMPARE(outcome.errorAs<InstallError>() ? outcome.errorAs<InstallError>()->message() : QString(),
                 failure);
        QCOMPARE(statusOf(file), afterwards);
        QTRY_COMPARE(m_site.openConnections(), 0); // none left open behind the outcome
        if (!failure.isEmpty())
            return;
        QCOMPARE(sha256Hex(fileContent(file)), sha256Hex(m_file));

        const QList<RecordedRequest> requests = requestsFor(path);
        QSet<int> connections;
        for (const RecordedRequest& request : requests) {
            connections << request.connection;
            if (rangeStart(request) >= 0) // every part asks for the same file
                QCOMPARE(request.header("If-Range"), QByteArray("\"v1\""));
        }
        if (site == Site::ignoresRanges || site == Site::declaresNoDigest) {
            QCOMPARE(requests.size(), 1);
        } else if (site == Site::answersPartsWhole || site == Site::shiftsRanges ||
                   site == Site::answersTheStart || site == Site::unknownLength) {
            // At last the whole file once more, over one stream (a part asked for just before may
            // still reach the site after it: the parts are cut, not unsent).
            int whole = 0;
            for (const RecordedRequest& request : requests)
                whole += request.header("Range").isEmpty();
            QCOMPARE(whole, 2);
        } else {
            QVERIFY2(connections.size() >= 3, qPrintable(QString::number(connections.size())));
            // At most the rule's number at once; a connection cut after its part (the first
            // answer's, a halved part's) may still be closing on the server's side as the next opens.
            QVERIFY2(m_site.peakOpenConnections() <= testRules().connections + 2,
                     qPrintable(QString::number(m_site.peakOpenConnections())));
        }
        if (site == Site::cutsOnePart) {
            int asked = 0;
            for (const RecordedRequest& request : requests)
                asked += rangeStart(request) >= ownPiece && rangeStart(request) < ownPiece + piece;
            QVERIFY2(asked >= 2, qPrintable(QString::number(asked)));
        }
        if (site == Site::answersPartsWhole || site == Site::shiftsRanges || site == Site::answersTheStart ||
            site == Site::unknownLength)
            return; // its progress starts again with the one stream
        // Progress as over one stream: even percentages, rising, at most 51 lines and the last.
        const QStringList lines = recorder.messages();
        QVERIFY2(lines.size() <= 52, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.last(), QStringLiteral("Mô hình xong"));
        int last = -1;
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            const int pct = line.section(QStringLiteral("— "), 1).section(QLatin1Char('%'), 0, 0).toInt();
            QVERIFY2(pct > last && pct % 2 == 0, qPrintable(line));
            last = pct;
        }
        QCOMPARE(last, 100);
        // Reports and counts come on the caller's thread; the counts rise to the whole file.
        QVERIFY(!recorder.offThread);
        QVERIFY(!recorder.transferred.isEmpty());
        QVERIFY(std::is_sorted(recorder.transferred.begin(), recorder.transferred.end()));
        QCOMPARE(recorder.transferred.last(), qint64(m_file.size()));
    }

    // A release site or a hub sends a download on to a signed storage address that stops being
    // valid a few minutes later: parts asked for after that are refused, and each asks the
    // download's own address again for a fresh one. A storage that refuses every part still fails
    // the file, after the attempts a part has.
    void asksAgainWhereAStorageAddressExpires_data() {
        QTest::addColumn<int>("partsPerAddress"); // ranged answers a signed address gives, then 403
        QTest::addColumn<QString>("failure");     // empty: the file is in place, byte for byte
        QTest::newRow("expires after two parts: a fresh address, the file whole") << 2 << QString();
        QTest::newRow("refuses every part: the file fails")
            << 0 << QStringLiteral("Tải Mô hình lỗi (HTTP 403)");
    }

    void asksAgainWhereAStorageAddressExpires() {
        QFETCH(int, partsPerAddress);
        QFETCH(QString, failure);
        const QByteArray origin = "/release/archive-" + QByteArray::number(partsPerAddress) + ".7z";
        const QByteArray storage = "/storage/archive-" + QByteArray::number(partsPerAddress) + ".7z";
        int issued = 0;
        int refused = 0;
        QHash<QByteArray, int> served; // ranged answers per signed address
        m_site.on("GET", origin, [&](const RecordedRequest&) {
            return FakeResponse::redirect(storage + "?sig=" + QByteArray::number(++issued));
        });
        m_site.on("GET", storage, [&](const RecordedRequest& request) {
            if (rangeStart(request) >= 0 && ++served[request.target] > partsPerAddress) {
                ++refused;
                return FakeResponse::text(403,
                                          "<Error><Code>AccessDenied</Code>"
                                          "<Message>Request has expired</Message></Error>",
                                          "application/xml");
            }
            return hubRange(m_file, m_digest, "\"v1\"", request);
        });
        const QString file = target(QString::fromLatin1(storage.mid(9)));
        const auto outcome = settle(downloader().download(
            {.url = url(origin), .path = file, .label = QStringLiteral("Mô hình"), .expectedMb = 6}, {}));
        QCOMPARE(outcome.errorAs<InstallError>() ? outcome.errorAs<InstallError>()->message() : QString(),
                 failure);
        QTRY_COMPARE(m_site.openConnections(), 0);
        for (const RecordedRequest& request : requestsFor(storage))
            if (rangeStart(request) >= 0) // the same file, wherever it is asked for
                QCOMPARE(request.header("If-Range"), QByteArray("\"v1\""));
        if (!failure.isEmpty()) {
            // Each connection asks again as often as a part may fail, and no more.
            QVERIFY2(issued <= 1 + testRules().connections * testRules().partAttempts,
                     qPrintable(QString::number(issued)));
            return;
        }
        QCOMPARE(sha256Hex(fileContent(file)), sha256Hex(m_file));
        QVERIFY2(refused > 0 && issued > 2,
                 qPrintable(QStringLiteral("%1 refused, %2 addresses issued").arg(refused).arg(issued)));
    }

    // A run that ends before the file is whole keeps its parts; the next run asks for the rest of
    // the same file, or starts from zero when the site's validator says it changed.
    // Connections are added while each step gains: every connection here is held to the same
    // pace, so a second one doubles what comes, unless one stream already counts as fast. A stream
    // that speeds up at first, as a new connection does, is let show its pace before any is added.
    void addsConnectionsOnlyWhereTheyGain_data() {
        QTest::addColumn<qint64>("fastStream");
        QTest::addColumn<int>("speedUpMs");
        QTest::addColumn<int>("windowMs");
        QTest::addColumn<bool>("several");
        QTest::newRow("each connection held back: more are added")
            << qint64(1'000'000'000) << 0 << 40 << true;
        QTest::newRow("one stream counted fast: it stays alone") << qint64(100'000) << 0 << 40 << false;
        // Doubling every window from a sixteenth of 8 MB/s: slow in its first windows, fast after.
        QTest::newRow("one stream speeding up to a fast pace: it stays alone")
            << qint64(4'000'000) << 320 << 80 << false;
    }

    void addsConnectionsOnlyWhereTheyGain() {
        QFETCH(qint64, fastStream);
        QFETCH(int, speedUpMs);
        QFETCH(int, windowMs);
        QFETCH(bool, several);
        const QByteArray path =
            "/paced-" + QByteArray::number(several) + '-' + QByteArray::number(speedUpMs) + ".bin";
        m_site.on("GET", path, [&](const RecordedRequest& request) {
            FakeResponse response = hubRange(m_file, m_digest, "\"v1\"", request);
            response.bytesPerSecond = 8'000'000; // about 0.8 s for the file over one stream
            response.speedUpMs = speedUpMs;
            return response;
        });
        RangeRules rules = testRules();
        rules.rampWindow = Millis(windowMs);
        rules.fastStream = fastStream;
        const QString file = target(QString::fromLatin1(path.mid(1)));
        const auto outcome = settle(
            FileDownloader(10s, 10s, rules)
                .download(
                    {.url = url(path), .path = file, .label = QStringLiteral("Mô hình"), .expectedMb = 6}));
        QVERIFY2(outcome.ok(), outcome.errorWhat().c_str());
        QCOMPARE(sha256Hex(fileContent(file)), sha256Hex(m_file));
        const QList<RecordedRequest> requests = requestsFor(path);
        QSet<int> connections;
        for (const RecordedRequest& request : requests)
            connections << request.connection;
        if (several)
            QVERIFY2(connections.size() >= 2, qPrintable(QString::number(connections.size())));
        else
            QCOMPARE(requests.size(), 1); // the first answer streamed the whole file
    }

    void aLaterRunAsksOnlyForWhatIsMissing_data() {
        QTest::addColumn<bool>("changed");
        QTest::newRow("same file: the rest") << false;
        QTest::newRow("validator changed: from zero") << true;
    }

    void aLaterRunAsksOnlyForWhatIsMissing() {
        QFETCH(bool, changed);
        const QByteArray path = changed ? "/changing.bin" : "/same.bin";
        const QByteArray second = randomBytes(m_file.size() + 1000);
        const QByteArray secondDigest = sha256Hex(second);
        bool firstRun = true;
        m_site.on("GET", path, [&](const RecordedRequest& request) {
            if (!firstRun && changed)
                return hubRange(second, secondDigest, "\"v2\"", request);
            // The first run cannot have one part: it fails after its attempts.
            if (firstRun && rangeStart(request) == ownPiece)
                return FakeResponse::text(503, "busy");
            return hubRange(m_file, m_digest, "\"v1\"", request);
        });
        const QString file = target(QString::fromLatin1(path.mid(1)));
        const QString temporary = file + QStringLiteral(".tmp");
        const auto first = settle(downloader().download(
            {.url = url(path), .path = file, .label = QStringLiteral("Mô hình"), .expectedMb = 6}));
        QCOMPARE(first.errorAs<InstallError>() ? first.errorAs<InstallError>()->message() : QString(),
                 QStringLiteral("Tải Mô hình lỗi (HTTP 503)"));
        QCOMPARE(statusOf(file), QStringLiteral("target gone, .tmp kept, side file kept"));
        const std::optional<ResumePoint> kept = readResumePoint(temporary);
        QVERIFY(kept && kept->done);
        QCOMPARE(kept->done->missing(m_file.size()).front().first, ownPiece); // what could not be had
        QVERIFY(kept->done->covered() >= m_file.size() - piece);

        firstRun = false;
        m_site.clearRequests();
        QVERIFY(
            settle(downloader().download(
                       {.url = url(path), .path = file, .label = QStringLiteral("Mô hình"), .expectedMb = 6}))
                .ok());
        QCOMPARE(sha256Hex(fileContent(file)), sha256Hex(changed ? second : m_file));
        QCOMPARE(statusOf(file), QStringLiteral("target there, .tmp gone, side file gone"));
        const QList<RecordedRequest> requests = requestsFor(path);
        QCOMPARE(requests.first().header("Range"), "bytes=" + QByteArray::number(ownPiece) + '-');
        QCOMPARE(requests.first().header("If-Range"), QByteArray("\"v1\""));
        if (changed) {
            QVERIFY(requests.size() > 2); // the whole new file, in parts again
        } else {
            for (const RecordedRequest& request : requests.mid(1))
                QVERIFY2(false, request.header("Range").constData()); // nothing else was missing
        }
    }

    // A download killed mid-way (a child process, ended by SIGKILL) and run again: the second run
    // asks for no byte the side file (or, behind one stream, the ".tmp"'s size) says is there.
    void aKilledDownloadIsTakenUpWhereItStopped_data() {
        QTest::addColumn<bool>("alone");
        QTest::newRow("several connections: ranges named") << false;
        QTest::newRow("one connection kept by the ramp: the start, told by its size") << true;
    }

    void aKilledDownloadIsTakenUpWhereItStopped() {
        QFETCH(bool, alone);
        const QByteArray path = alone ? "/slow-alone.bin" : "/slow.bin";
        m_site.on("GET", path, [&](const RecordedRequest& request) {
            FakeResponse response = hubRange(m_file, m_digest, "\"v1\"", request);
            response.bytesPerSecond = 2'000'000; // a slow line: the child is still at it when killed
            return response;
        });
        const QString file = target(QString::fromLatin1(path.mid(1)));
        const QString temporary = file + QStringLiteral(".tmp");
        // What the side file says the ".tmp" holds: its ranges, or its start as long as the file.
        const auto kept = [&temporary]() -> std::optional<ByteRanges> {
            const std::optional<ResumePoint> point = readResumePoint(temporary);
            if (!point)
                return std::nullopt;
            return point->done ? *point->done : ByteRanges{{0, QFileInfo(temporary).size()}};
        };
        QStringList arguments{url(path).toString(), file, QString::number(testRules().connections),
                              QString::number(testRules().minimumBytes), QString::number(piece)};
        if (alone)
            arguments << QStringLiteral("alone");
        QProcess child;
        child.start(QStringLiteral(QUILVO_DOWNLOAD_CHILD), arguments);
        QTRY_VERIFY_WITH_TIMEOUT(kept() && kept()->covered() >= 2 * piece, 20'000);
        child.kill(); // SIGKILL, or TerminateProcess on Windows: no chance to finish anything
        QVERIFY(child.waitForFinished(10'000));
        // What the child had sent is read to its end before the records start again.
        QTRY_COMPARE_WITH_TIMEOUT(m_site.openConnections(), 0, 10'000);
        // One connection writes the file's start only, and the side file then never names ranges.
        QCOMPARE(readResumePoint(temporary) && !readResumePoint(temporary)->done, alone);
        QCOMPARE(requestsFor(path).size() == 1, alone);
        const std::optional<ByteRanges> before = kept();
        QVERIFY(before && before->covered() < m_file.size());

        m_site.clearRequests();
        QVERIFY(
            settle(downloader().download(
                       {.url = url(path), .path = file, .label = QStringLiteral("Mô hình"), .expectedMb = 6}))
                .ok());
        QCOMPARE(sha256Hex(fileContent(file)), sha256Hex(m_file));
        const QList<RecordedRequest> requests = requestsFor(path);
        const std::vector<ByteRanges::Range> missing = before->missing(m_file.size());
        QCOMPARE(rangeStart(requests.first()), missing.front().first);
        for (const RecordedRequest& request : requests.mid(1)) {
            const auto range = closedRange(request);
            QVERIFY(range);
            ByteRanges overlap = *before;
            overlap.add(range->first, range->end);
            QVERIFY2(overlap.covered() == before->covered() + (range->end - range->first),
                     request.header("Range").constData());
        }
    }

    // Behind one stream the side file is left alone (the ".tmp"'s size says it all); a chunk that
    // would leave a gap has what the file holds named first, while the file still ends where its
    // start does, and then every `journalBytes` as before.
    void theSideFileNamesTheStartBeforeAGap() {
        const QString path = target(QStringLiteral("journal.bin"));
        std::mutex mutex;
        QStringList told; // "ranges @ the file's size then"
        WriterJournal journal{10,
                              [&](const ByteRanges& written) {
                                  QStringList ranges;
                                  for (const ByteRanges::Range& range : written.ranges())
                                      ranges << QStringLiteral("%1-%2").arg(range.first).arg(range.end);
                                  const std::lock_guard lock(mutex);
                                  told << ranges.join(' ') + QStringLiteral(" @ ") +
                                              QString::number(QFileInfo(path).size());
                              },
                              true};
        BackgroundWriter writer(openTemporary(path, true), 1024, BackgroundWriter::Digest::none, {},
                                std::move(journal));
        writer.write(QByteArray(10, 'a'), 0);
        writer.write(QByteArray(10, 'b'), 10); // past journalBytes, and still one range from the start
        writer.write(QByteArray(10, 'c'), 100);
        writer.write(QByteArray(10, 'd'), 110);
        const auto finished = settle(writer.finish());
        QVERIFY(finished.ok());
        QCOMPARE(*finished.value, QString());
        QCOMPARE(told,
                 QStringList({QStringLiteral("0-20 @ 20"), QStringLiteral("0-20 100-110 @ 110"),
                              QStringLiteral("0-20 100-120 @ 120"), QStringLiteral("0-20 100-120 @ 120")}));
    }

    // The side file's ranges, as written and read back; anything it did not write is refused.
    void sideFileRanges_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("done"); // "none": no ranges (one stream); "refused": no resume point
        QTest::newRow("one stream") << QByteArray("\"v1\"\n100\n") << "none";
        QTest::newRow("parts") << QByteArray("\"v1\"\n100\ndone 0-9 20-29 30-39\n") << "0-10 20-40";
        QTest::newRow("no part yet") << QByteArray("\"v1\"\n100\ndone\n") << "";
        QTest::newRow("past the end") << QByteArray("\"v1\"\n100\ndone 90-100\n") << "refused";
        QTest::newRow("backwards") << QByteArray("\"v1\"\n100\ndone 9-0\n") << "refused";
        QTest::newRow("another word") << QByteArray("\"v1\"\n100\nparts 0-9\n") << "refused";
        QTest::newRow("signed") << QByteArray("\"v1\"\n100\ndone -1-9\n") << "refused";
    }

    void sideFileRanges() {
        QFETCH(QByteArray, text);
        QFETCH(QString, done);
        const QString temporary = target(QStringLiteral("side-%1.tmp").arg(QTest::currentDataTag()));
        writeFile(resumeFilePath(temporary), text);
        const std::optional<ResumePoint> point = readResumePoint(temporary);
        QString seen = !point ? QStringLiteral("refused") : !point->done ? QStringLiteral("none") : QString();
        if (point && point->done) {
            QStringList ranges;
            for (const ByteRanges::Range& range : point->done->ranges())
                ranges << QStringLiteral("%1-%2").arg(range.first).arg(range.end);
            seen = ranges.join(u' ');
            QVERIFY(writeResumePoint(temporary, *point)); // and back: the same text
            QCOMPARE(fileContent(resumeFilePath(temporary)),
                     done.isEmpty() ? text : QByteArray("\"v1\"\n100\ndone 0-9 20-39\n"));
        }
        QCOMPARE(seen, done);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestPartedDownload)
#include "tst_parted_download.moc"
