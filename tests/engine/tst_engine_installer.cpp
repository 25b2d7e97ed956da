// The engine installation end to end: the fake service stands in for the three download sites and
// Debian's 7-Zip unpacks a real archive built here with the portable layout.

#include "async.h"
#include "engine/download_resume.h"
#include "engine/engine_installer.h"
#include "engine/file_downloader.h"
#include "engine/install_error.h"
#include "engine/install_space.h"
#include "engine/seven_zip_locator.h"
#include "engine/workflow_file.h"
#include "fake_service.h"
#include "file_bytes.h"
#include "progress_recorder.h"
#include "test_context.h"
#include "test_main.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

namespace {

using FileTree = QMap<QString, QByteArray>; // relative path → content

// A .7z archive made by 7-Zip itself from `files` (relative path → content).
QByteArray sevenZipArchive(const QString& sevenZip, const FileTree& files) {
    QTemporaryDir staging;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(staging.filePath(it.key()), it.value());
    const QString archive = staging.filePath(QStringLiteral("out.7z"));
    QStringList tops;
    for (const QString& path : files.keys())
        tops << path.section(QLatin1Char('/'), 0, 0);
    tops.removeDuplicates();
    QProcess zip;
    zip.setWorkingDirectory(staging.path());
    zip.start(sevenZip, QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), archive} + tops);
    if (!zip.waitForFinished(60'000) || zip.exitCode() != 0)
        return {};
    return fileContent(archive);
}

const FileTree portableLayout{
    {QStringLiteral("ComfyUI_windows_portable/ComfyUI/main.py"), "print('comfy')\n"},
    {QStringLiteral("ComfyUI_windows_portable/python_embeded/python.exe"), "python"},
    {QStringLiteral("ComfyUI_windows_portable/run_nvidia_gpu.bat"), "run"},
};

// The text a failed run shows the user; empty when it ended well or said nothing of its own.
QString userFacingTextOf(const quilvo::test::Outcome<void>& outcome) {
    const auto error = outcome.errorAs<UserFacingError>();
    return error ? error->message() : QString();
}

} // namespace

Q_DECLARE_METATYPE(FileTree)

class TestEngineInstaller : public QObject {
    Q_OBJECT
    inline static const QString s_missingSevenZip = QStringLiteral("/nonexistent/7z.exe");
    inline static const QString s_extractorPath =
        QStringLiteral("/ip7z/7zip/releases/download/26.00/7zr.exe");
    QString m_sevenZip;
    QByteArray m_portableArchive;
    QByteArray m_extractor = QByteArray(1'000'000, 'z'); // stands in for 7zr.exe

    // One fake site for all three; each test gets fresh folders.
    struct Setup {
        FakeService site;
        QTemporaryDir dir;
        BuildSettings sites;
        std::unique_ptr<EngineLocation> location;
        QMap<QString, QByteArray> models; // label → body served

        QString downloads() const { return dir.filePath(QStringLiteral("tmp")); }
        QString archivePath() const { return downloads() + QStringLiteral("/ComfyUI_portable.7z"); }
    };

    std::unique_ptr<Setup> setup(const QString& installedSevenZip) {
        auto s = std::make_unique<Setup>();
        s->sites.releaseSite = s->site.baseUrl();
        s->sites.modelHub = s->site.baseUrl();
        s->sites.extractorPath = s_extractorPath;
        s->sites.extractorSha256 = sha256Hex(m_extractor);
        QDir().mkpath(s->downloads());
        // A program folder whose path holds spaces: "-o<engineRoot>" must still arrive as one argument.
        s->location = std::make_unique<EngineLocation>(s->dir.filePath(QStringLiteral("Quilvo Desktop")),
                                                       s->downloads(), installedSevenZip);
        // Whatever this machine has free, the installation here fits.
        s->location->setFreeSpaceProbe([](const QString&) {
            return VolumeSpace{QStringLiteral("/"), qint64(1) << 50};
        });
        s->site.on("GET", s_extractorPath.toUtf8(), FakeResponse::file(m_extractor));
        s->site.on("GET", comfyArchiveDownload(*s->location, s->sites).url.path().toUtf8(),
                   FakeResponse::file(m_portableArchive));
        char fill = 'a';
        for (const DownloadTarget& model : engineModelDownloads(*s->location, s->sites)) {
            const QByteArray body = model.label.toUtf8() + QByteArray(300'000, fill++);
            s->models.insert(model.label, body);
            s->site.on("GET", model.url.path().toUtf8(), FakeResponse::file(body));
        }
        return s;
    }

    // The installer lives as long as its run.
    static QCoro::Task<> install(Setup& s, ProgressRecorder& recorder) {
        EngineInstaller installer(*s.location, s.sites, 2s);
        co_await installer.install(recorder.callback());
    }

private slots:
    void initTestCase() {
        m_sevenZip = QStandardPaths::findExecutable(QStringLiteral("7zz"));
        QVERIFY2(!m_sevenZip.isEmpty(), "Debian's 7zip package is needed (scripts/install-deps installs it)");
        m_portableArchive = sevenZipArchive(m_sevenZip, portableLayout);
        QVERIFY(!m_portableArchive.isEmpty());
    }

    void locatesSevenZip_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("present"); // already in the temporary folder
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("error"); // empty: found
        QTest::addColumn<QStringList>("lines");
        const QByteArray good(1'000'000, 'z');
        const QString mismatch = QStringLiteral(
            "7-Zip tải về không phải bản 7-Zip mong đợi (mã SHA-256 không khớp) nên đã bị xoá — "
            "không thể cài tiếp.");
        QTest::newRow("installed: nothing downloaded or reported")
            << true << QByteArray() << good << QString() << QStringList{};
        QTest::newRow("downloaded and checked")
            << false << QByteArray() << good << QString() << QStringList{"7-Zip (nhẹ) | 7-Zip (nhẹ) xong"};
        QTest::newRow("already there and intact")
            << false << good << good << QString() << QStringList{"7-Zip (nhẹ) | 7-Zip (nhẹ) đã có — bỏ qua"};
        QTest::newRow("already there but altered") << false << QByteArray(1'000'000, 'y') << good << mismatch
                                                   << QStringList{"7-Zip (nhẹ) | 7-Zip (nhẹ) đã có — bỏ qua"};
        QTest::newRow("the site sends something else")
            << false << QByteArray() << QByteArray(1'000'000, 'x') << mismatch
            << QStringList{"7-Zip (nhẹ) | 7-Zip (nhẹ) xong"};
    }

    void locatesSevenZip() {
        QFETCH(bool, installed);
        QFETCH(QByteArray, present);
        QFETCH(QByteArray, served);
        QFETCH(QString, error);
        QFETCH(QStringList, lines);
        auto s = setup(QString());
        const QString fixedPath = s->dir.filePath(QStringLiteral("Program Files/7-Zip/7z.exe"));
        if (installed)
            writeFile(fixedPath, "installed");
        s->location = std::make_unique<EngineLocation>(s->dir.filePath(QStringLiteral("app")), s->downloads(),
                                                       fixedPath);
        s->site.on("GET", s_extractorPath.toUtf8(), FakeResponse::file(served));
        const QString downloaded = s->downloads() + QStringLiteral("/quilvo_7zr.exe");
        if (!present.isEmpty())
            writeFile(downloaded, present);

        ProgressRecorder recorder;
        const auto outcome =
            settle(locateSevenZip(*s->location, s->sites, FileDownloader(2s), recorder.callback()));
        QCOMPARE(recorder.steps(), lines);
        if (error.isEmpty()) {
            QVERIFY(outcome.ok());
            QCOMPARE(*outcome.value, installed ? fixedPath : downloaded);
        } else {
            QVERIFY(outcome.errorAs<InstallError>());
            QCOMPARE(outcome.errorAs<InstallError>()->message(), error);
            QVERIFY(!QFile::exists(downloaded)); // never left to be run later
        }
        QCOMPARE(s->site.count("GET", s_extractorPath.toUtf8()), installed || !present.isEmpty() ? 0 : 1);
    }

    // The archive's pinned digest and the digest the hub declares for a model, on the redirect to
    // its storage: a damaged download stops the install with its own message and leaves nothing.
    void damagedDownloadsStopTheInstall_data() {
        QTest::addColumn<bool>("archiveDamaged");
        QTest::addColumn<bool>("modelDamaged");
        QTest::newRow("both as declared") << false << false;
        QTest::newRow("archive damaged") << true << false;
        QTest::newRow("model damaged") << false << true;
    }
    void damagedDownloadsStopTheInstall() {
        QFETCH(bool, archiveDamaged);
        QFETCH(bool, modelDamaged);
        auto s = setup(m_sevenZip);
        s->sites.comfyArchiveSha256 =
            archiveDamaged ? sha256Hex("another archive") : sha256Hex(m_portableArchive);
        // The first model comes through the hub's redirect, which declares its digest.
        const DownloadTarget model = engineModelDownloads(*s->location, s->sites).constFirst();
        const QByteArray body = s->models.value(model.label);
        FakeResponse hop = FakeResponse::redirect("/storage/model-1");
        hop.headers.append({QByteArray("X-Linked-ETag"),
                            '"' + (modelDamaged ? sha256Hex("another model") : sha256Hex(body)) + '"'});
        s->site.on("GET", model.url.path().toUtf8(), hop);
        s->site.on("GET", "/storage/model-1", FakeResponse::file(body));

        ProgressRecorder recorder;
        const auto outcome = settle(install(*s, recorder));
        if (!archiveDamaged && !modelDamaged) {
            QVERIFY(outcome.ok());
            QCOMPARE(fileContent(model.path), body);
            return;
        }
        const QString label = archiveDamaged ? QStringLiteral("ComfyUI portable") : model.label;
        QVERIFY(outcome.errorAs<InstallError>());
        QCOMPARE(outcome.errorAs<InstallError>()->message(),
                 QStringLiteral("Tệp %1 tải về bị hỏng (mã SHA-256 không khớp) nên đã bị xoá — "
                                "lần cài sau sẽ tải lại từ đầu.")
                     .arg(label));
        const QString target = archiveDamaged ? s->archivePath() : model.path;
        QVERIFY(!QFile::exists(target) && !QFile::exists(target + QStringLiteral(".tmp")));
        QVERIFY(!settle(s->location->isEngineInstalled()).value.value());
    }

    void installsEverythingThenSkipsEverything() {
        auto s = setup(m_sevenZip);
        QVERIFY(!settle(s->location->isEngineInstalled()).value.value()); // cached as "not installed"
        ProgressRecorder first;
        const auto outcome = settle(install(*s, first));
        QVERIFY2(outcome.ok(), outcome.error ? "failed" : "");

        const QStringList modelLines{
            "Wan2.2 Animate 14B FP8 | Wan2.2 Animate 14B FP8 xong",
            "Text encoder umt5 FP8 | Text encoder umt5 FP8 xong",
            "Wan 2.1 VAE | Wan 2.1 VAE xong",
            "CLIP Vision H | CLIP Vision H xong",
            "LoRA lightx2v (tăng tốc) | LoRA lightx2v (tăng tốc) xong",
        };
        const QStringList expected =
            QStringList{"Chuẩn bị | Kiểm tra 7-Zip…", "ComfyUI portable | ComfyUI portable xong",
                        "Giải nén | Đang giải nén ComfyUI (~2 GB)…", "Giải nén | ComfyUI xong"} +
            modelLines + QStringList{"Workflow | Workflow cài xong", "Xong | Engine local đã sẵn sàng!"};
        QCOMPARE(first.steps(), expected);
        // The two steps that cannot tell how far they are.
        for (const Report& report : first.reports)
            QCOMPARE(report.fraction.has_value(),
                     report.message != QStringLiteral("Kiểm tra 7-Zip…") &&
                         report.message != QStringLiteral("Đang giải nén ComfyUI (~2 GB)…"));

        // The archive's top folder was lifted into the engine root and is gone.
        const QString root = s->location->engineRoot();
        QCOMPARE(fileContent(root + QStringLiteral("/ComfyUI/main.py")), QByteArray("print('comfy')\n"));
        QCOMPARE(fileContent(root + QStringLiteral("/python_embeded/python.exe")), QByteArray("python"));
        QCOMPARE(fileContent(root + QStringLiteral("/run_nvidia_gpu.bat")), QByteArray("run"));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/ComfyUI_windows_portable")));
        QVERIFY(!QFileInfo::exists(s->archivePath()));
        for (const char* folder : {"models/diffusion_models", "models/text_encoders", "models/vae",
                                   "models/clip_vision", "models/loras", "user/default/workflows"})
            QVERIFY(QFileInfo(s->location->comfyFolder() + QLatin1Char('/') + QLatin1String(folder)).isDir());
        for (const DownloadTarget& model : engineModelDownloads(*s->location, s->sites))
            QCOMPARE(fileContent(model.path), s->models.value(model.label));
        const QString workflow = workflowFilePath(s->location->comfyFolder());
        QCOMPARE(fileContent(workflow), workflowFileContent());
        QVERIFY(settle(s->location->isEngineInstalled()).value.value()); // the cache was emptied

        // Second run: every model as large as expected (sparse), the workflow changed by the user.
        for (const DownloadTarget& model : engineModelDownloads(*s->location, s->sites)) {
            QFile file(model.path);
            QVERIFY(file.resize(model.expectedMb * 1'000'000));
        }
        writeFile(workflow, "{\"mine\": true}");
        s->site.clearRequests();
        ProgressRecorder second;
        QVERIFY(settle(install(*s, second)).ok());
        QStringList skipped{"Chuẩn bị | Kiểm tra 7-Zip…", "ComfyUI | ComfyUI đã có — bỏ qua"};
        for (const DownloadTarget& model : engineModelDownloads(*s->location, s->sites))
            skipped << model.label + QStringLiteral(" | ") + model.label + QStringLiteral(" đã có — bỏ qua");
        skipped << "Xong | Engine local đã sẵn sàng!";
        QCOMPARE(second.lines(), skipped);
        QVERIFY(s->site.requests().isEmpty());
        QCOMPARE(fileContent(workflow), QByteArray("{\"mine\": true}"));
    }

    void anInterruptedRunIsFinishedByTheNext() {
        auto s = setup(m_sevenZip);
        // The main model file, whose presence marks the engine as installed.
        const DownloadTarget main = engineModelDownloads(*s->location, s->sites).at(0);
        FakeResponse cut = FakeResponse::file(s->models.value(main.label));
        cut.closeMidBody = true;
        s->site.on("GET", main.url.path().toUtf8(), cut);
        ProgressRecorder first;
        const auto failed = settle(install(*s, first));
        QVERIFY(!failed.ok());
        QVERIFY(!first.steps().contains("Xong | Engine local đã sẵn sàng!"));
        QVERIFY(QFileInfo::exists(main.path + QStringLiteral(".tmp")));
        QVERIFY(!QFileInfo::exists(main.path));
        QVERIFY(!settle(s->location->isEngineInstalled()).value.value());

        s->site.on("GET", main.url.path().toUtf8(), FakeResponse::file(s->models.value(main.label)));
        ProgressRecorder second;
        QVERIFY(settle(install(*s, second)).ok());
        QVERIFY(second.steps().contains("ComfyUI | ComfyUI đã có — bỏ qua"));
        QCOMPARE(fileContent(main.path), s->models.value(main.label));
        QVERIFY(!QFileInfo::exists(main.path + QStringLiteral(".tmp")));
        QCOMPARE(s->site.count("GET", comfyArchiveDownload(*s->location, s->sites).url.path().toUtf8()), 1);
        // Not cached as missing from the first run: the completed run emptied the cache.
        QVERIFY(settle(s->location->isEngineInstalled()).value.value());
    }

    // The archive unpacked, then a move into place failed after ComfyUI's: the next run moves the
    // rest instead of taking ComfyUI's folder for the whole engine.
    void aFailedMoveIsFinishedByTheNextRun() {
        auto s = setup(m_sevenZip);
        const QString root = s->location->engineRoot();
        // Where the runtime goes, a folder that is not empty: its move fails (ComfyUI's, before it
        // in name order, has gone by then).
        QVERIFY(writeFile(root + QStringLiteral("/python_embeded/in the way"), "x"));
        ProgressRecorder first;
        const auto failed = settle(install(*s, first));
        QVERIFY(!failed.ok());
        QVERIFY2(userFacingTextOf(failed).startsWith(QStringLiteral("Không chuyển được python_embeded")),
                 qPrintable(userFacingTextOf(failed)));
        QVERIFY(QFileInfo(s->location->comfyFolder()).isDir());
        QVERIFY(!settle(s->location->isEngineInstalled()).value.value());

        QVERIFY(QDir(root + QStringLiteral("/python_embeded")).removeRecursively());
        ProgressRecorder second;
        const auto finished = settle(install(*s, second));
        QVERIFY2(finished.ok(), qPrintable(userFacingTextOf(finished)));
        QCOMPARE(fileContent(root + QStringLiteral("/python_embeded/python.exe")), QByteArray("python"));
        QCOMPARE(fileContent(root + QStringLiteral("/run_nvidia_gpu.bat")), QByteArray("run"));
        QVERIFY(second.steps().contains("Xong | Engine local đã sẵn sàng!"));
        QVERIFY(settle(s->location->isEngineInstalled()).value.value());
    }

    void aFailedExtractionKeepsTheArchive() {
        auto s = setup(m_sevenZip);
        s->site.on("GET", comfyArchiveDownload(*s->location, s->sites).url.path().toUtf8(),
                   FakeResponse::file("this is not a 7z archive"));
        ProgressRecorder recorder;
        const auto outcome = settle(install(*s, recorder));
        QVERIFY(outcome.errorAs<InstallError>());
        const QString message = outcome.errorAs<InstallError>()->message();
        QVERIFY2(message.startsWith(QStringLiteral("Giải nén ComfyUI lỗi: ")) &&
                     message.size() > QStringLiteral("Giải nén ComfyUI lỗi: ").size(),
                 qPrintable(message)); // 7-Zip's own words follow
        QCOMPARE(fileContent(s->archivePath()), QByteArray("this is not a 7z archive"));
        QVERIFY(!QFileInfo::exists(s->location->comfyFolder()));
        QCOMPARE(recorder.steps().last(), QStringLiteral("Giải nén | Đang giải nén ComfyUI (~2 GB)…"));
    }

    // Before the first download: what is still to be written against each volume's free space.
    void checksFreeSpaceFirst_data() {
        QTest::addColumn<qint64>("engineFree"); // bytes free where the engine goes
        QTest::addColumn<qint64>("downloadsFree");
        QTest::addColumn<bool>("oneVolume");
        QTest::addColumn<QString>("error");
        // Still to write: the 1 MB extractor and the 2048 MB archive, whose .tmp already holds 400 MB,
        // to the downloads; 6144 MB for the extraction and 27,390 MB of models to the engine. The
        // archive is gone before the models come: on one volume the peak is the end (33.5 GB), not
        // the sum of everything (35.2 GB).
        QTest::newRow("fits") << qint64(40'000'000'000) << qint64(3'000'000'000) << false << QString();
        QTest::newRow("engine volume short")
            << qint64(33'000'000'000) << qint64(3'000'000'000) << false
            << QStringLiteral(
                   "Không đủ chỗ trống trên ổ đĩa /engine: cần khoảng 33.5 GB nhưng chỉ còn 33.0 GB trống. "
                   "Hãy giải phóng chỗ trống rồi cài lại.");
        QTest::newRow("downloads volume short")
            << qint64(40'000'000'000) << qint64(1'500'000'000) << false
            << QStringLiteral(
                   "Không đủ chỗ trống trên ổ đĩa /downloads: cần khoảng 1.6 GB nhưng chỉ còn 1.5 GB trống. "
                   "Hãy giải phóng chỗ trống rồi cài lại.");
        QTest::newRow("one volume that fits the peak")
            << qint64(34'000'000'000) << qint64(34'000'000'000) << true << QString();
        QTest::newRow("one volume holds both")
            << qint64(33'000'000'000) << qint64(33'000'000'000) << true
            << QStringLiteral(
                   "Không đủ chỗ trống trên ổ đĩa /: cần khoảng 33.5 GB nhưng chỉ còn 33.0 GB trống. "
                   "Hãy giải phóng chỗ trống rồi cài lại.");
    }

    void checksFreeSpaceFirst() {
        QFETCH(qint64, engineFree);
        QFETCH(qint64, downloadsFree);
        QFETCH(bool, oneVolume);
        QFETCH(QString, error);
        auto s = setup(s_missingSevenZip);
        const QString downloads = s->downloads();
        s->location->setFreeSpaceProbe([=](const QString& path) {
            if (oneVolume)
                return VolumeSpace{QStringLiteral("/"), engineFree};
            return path.startsWith(downloads) ? VolumeSpace{QStringLiteral("/downloads"), downloadsFree}
                                              : VolumeSpace{QStringLiteral("/engine"), engineFree};
        });
        writeFile(s->archivePath() + QStringLiteral(".tmp"));
        QFile(s->archivePath() + QStringLiteral(".tmp")).resize(400'000'000); // sparse
        s->site.on("GET", s_extractorPath.toUtf8(),
                   FakeResponse::text(404, "stop here")); // the run stops at once
        ProgressRecorder recorder;
        const auto outcome = settle(install(*s, recorder));
        QVERIFY(outcome.errorAs<InstallError>());
        if (error.isEmpty()) {
            QCOMPARE(outcome.errorAs<InstallError>()->message(),
                     QStringLiteral("Tải 7-Zip (nhẹ) lỗi (HTTP 404)"));
        } else {
            QCOMPARE(outcome.errorAs<InstallError>()->message(), error);
            QVERIFY(s->site.requests().isEmpty()); // nothing downloaded
            QCOMPARE(recorder.steps(), QStringList{"Chuẩn bị | Kiểm tra 7-Zip…"});
        }
    }

    // A parted .tmp is as long as its farthest piece: what counts as written is what its side file
    // names; a .tmp without ranges holds the file's start, as long as it is.
    void aPartedTmpCountsWhatItsSideFileNames() {
        auto s = setup(s_missingSevenZip);
        const qint64 whole = plannedInstallSizes(*s->location, s->sites).archive;
        const QString tmp = s->archivePath() + QStringLiteral(".tmp");
        writeFile(tmp);
        QVERIFY(QFile(tmp).resize(whole - 48'000'000)); // sparse: the far piece's end
        QVERIFY(writeResumePoint(
            tmp, ResumePoint{"\"v1\"", whole,
                             ByteRanges{{0, 100'000'000}, {whole - 148'000'000, whole - 48'000'000}}}));
        QCOMPARE(plannedInstallSizes(*s->location, s->sites).archive, whole - 200'000'000);
        QVERIFY(writeResumePoint(tmp, ResumePoint{"\"v1\"", whole, std::nullopt}));
        QCOMPARE(plannedInstallSizes(*s->location, s->sites).archive, 48'000'000);
    }

    // The estimate against a real installation (sizes scaled down): the most the download folder
    // and the engine root held at once, sampled at every progress line, is exactly what the check
    // asks for, and less than everything added up. Either stage may be the peak.
    void freeSpaceIsAskedForThePeak_data() {
        QTest::addColumn<int>("archiveFill"); // incompressible bytes in the archive
        QTest::newRow("the models make the peak") << 0;
        QTest::newRow("unpacking makes the peak") << 3'000'000;
    }

    void freeSpaceIsAskedForThePeak() {
        QFETCH(int, archiveFill);
        auto s = setup(m_sevenZip);
        FileTree layout = portableLayout;
        QByteArray fill(archiveFill, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (char& c : fill)
            c = char(generator.generate());
        layout.insert(QStringLiteral("ComfyUI_windows_portable/python_embeded/lib.dll"), fill);
        const QByteArray archive = sevenZipArchive(m_sevenZip, layout);
        s->site.on("GET", comfyArchiveDownload(*s->location, s->sites).url.path().toUtf8(),
                   FakeResponse::file(archive));

        const auto held = [&] {
            qint64 bytes = 0;
            for (const QString& folder : {s->downloads(), s->location->engineRoot()}) {
                QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                while (it.hasNext())
                    bytes += QFileInfo(it.next()).size();
            }
            return bytes;
        };
        qint64 peak = 0;
        EngineInstaller installer(*s->location, s->sites, 2s);
        QVERIFY(settle(installer.install([&](const QString&, std::optional<double>, const QString&) {
                    peak = std::max(peak, held());
                })).ok());

        InstallSizes sizes;
        sizes.archive = archive.size();
        for (const QByteArray& content : layout)
            sizes.extracted += content.size();
        for (const QByteArray& body : s->models)
            sizes.models += body.size();
        sizes.workflow = workflowFileContent().size();
        const auto estimate = installPeak(sizes, *s->location);
        QCOMPARE(estimate.size(), 1); // one volume here
        QCOMPARE(estimate.first().first, peak);
        QVERIFY(peak < sizes.archive + sizes.extracted + sizes.models + sizes.workflow);
    }

    // Cut short after the main model file is in place (a kill, a lost line): the engine does not
    // count as installed, so the setup screen is offered again and a new run finishes it.
    void aRunCutShortIsNotAnInstalledEngine() {
        auto s = setup(m_sevenZip);
        const QList<DownloadTarget> models = engineModelDownloads(*s->location, s->sites);
        s->site.on("GET", models.at(1).url.path().toUtf8(), FakeResponse::text(404, "later"));
        ProgressRecorder first;
        QVERIFY(!settle(install(*s, first)).ok());
        QVERIFY(QFileInfo::exists(models.at(0).path));
        QVERIFY(QFileInfo::exists(s->location->installMarkPath()));
        // The next start of the program asks afresh.
        EngineLocation nextStart(QFileInfo(s->location->engineRoot()).path(), s->downloads(), m_sevenZip);
        QVERIFY(!settle(nextStart.isEngineInstalled()).value.value());

        // The main model as large as expected (sparse), so that a new run keeps it.
        QVERIFY(QFile(models.at(0).path).resize(models.at(0).expectedMb * 1'000'000));
        s->site.on("GET", models.at(1).url.path().toUtf8(),
                   FakeResponse::file(s->models.value(models.at(1).label)));
        s->site.clearRequests();
        ProgressRecorder second;
        QVERIFY(settle(install(*s, second)).ok());
        QCOMPARE(s->site.count("GET", models.at(0).url.path().toUtf8()), 0); // what was finished stays
        QCOMPARE(s->site.count("GET", models.at(1).url.path().toUtf8()), 1);
        QVERIFY(!QFileInfo::exists(s->location->installMarkPath()));
        EngineLocation thirdStart(QFileInfo(s->location->engineRoot()).path(), s->downloads(), m_sevenZip);
        QVERIFY(settle(thirdStart.isEngineInstalled()).value.value());
    }

    void archiveLayouts_data() {
        QTest::addColumn<FileTree>("files");
        QTest::addColumn<QString>("alreadyThere"); // a non-empty folder in the engine root, or empty
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("no portable top folder: nothing to move")
            << FileTree{{QStringLiteral("ComfyUI/main.py"), "m"}} << QString() << true;
        QTest::newRow("a non-empty folder of the same name is in the way")
            << portableLayout << QStringLiteral("python_embeded") << false;
    }

    void archiveLayouts() {
        QFETCH(FileTree, files);
        QFETCH(QString, alreadyThere);
        QFETCH(bool, succeeds);
        auto s = setup(m_sevenZip);
        s->site.on("GET", comfyArchiveDownload(*s->location, s->sites).url.path().toUtf8(),
                   FakeResponse::file(sevenZipArchive(m_sevenZip, files)));
        const QString keep =
            s->location->engineRoot() + QLatin1Char('/') + alreadyThere + QStringLiteral("/keep.txt");
        if (!alreadyThere.isEmpty())
            writeFile(keep, "mine");
        ProgressRecorder recorder;
        const auto outcome = settle(install(*s, recorder));
        QCOMPARE(outcome.ok(), succeeds);
        if (succeeds) {
            QCOMPARE(fileContent(s->location->comfyFolder() + QStringLiteral("/main.py")), QByteArray("m"));
        } else {
            QVERIFY(!outcome.errorAs<InstallError>()); // the file system's own error
            QCOMPARE(fileContent(keep), QByteArray("mine"));
            QVERIFY(QFileInfo::exists(s->archivePath())); // kept for the next run
        }
    }
};

QUILVO_TEST_GUILESS_MAIN(TestEngineInstaller)
#include "tst_engine_installer.moc"
