// The engine setup screen: the GPU verdict from a stand-in nvidia-smi on the search path, and an
// installation against the fake download sites, watched through what the screen shows.

#include "async.h"
#include "engine/engine_installer.h"
#include "engine/engine_location.h"
#include "fake_service.h"
#include "screens/engine_setup/engine_setup_screen.h"
#include "screens/engine_setup/engine_setup_state.h"
#include "screens/engine_setup/transfer_rate.h"
#include "stand_in_program.h"
#include "test_context.h"
#include "test_main.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;
using namespace quilvo::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// (ms, bytes received) samples of one file.
using Samples = QList<std::pair<qint64, qint64>>;
} // namespace
// The alias is needed because a macro argument cannot hold the comma inside std::pair<qint64,
// qint64>. The declaration itself has to stand at global scope, so it comes after the unnamed
// namespace closes.
Q_DECLARE_METATYPE(Samples)

class TestEngineSetupScreen : public QObject {
    Q_OBJECT
    QTemporaryDir m_bin; // holds the stand-in nvidia-smi, first on the search path
    // Counts the screen's finished signals; openScreen connects them, and the tests compare it to
    // show that leaving the screen happens once or not at all.
    int m_finished = 0;

    // The steps are a small script, one per line: "out" prints a line, "exit" sets the exit code,
    // "sleep" waits and "mark" leaves a file beside the program. Call it before openScreen, as the
    // probe runs whatever program it finds at that time.
    void standInGpu(const QByteArray& steps) {
        QVERIFY(!quilvo::test::standInProgram(m_bin.path(), QStringLiteral("nvidia-smi"), steps).isEmpty());
    }

    // Members are destroyed in reverse order, so the location goes before the temporary folder it
    // points into and before the site that serves its downloads.
    struct Engine {
        FakeService site;
        QTemporaryDir dir;
        BuildSettings sites;
        std::unique_ptr<EngineLocation> location;
    };

    // An engine folder where everything but the LoRA file is in place already, so a run reaches
    // the one download quickly; the installed 7-Zip is any file (nothing is extracted).
    std::unique_ptr<Engine> nearlyInstalledEngine() {
        auto engine = std::make_unique<Engine>();
        // Both addresses lead to the fake service, so a run makes its release and model requests
        // there.
        engine->sites.releaseSite = engine->sites.modelHub = engine->site.baseUrl();
        // The failure test registers its 404 under this same path and counts requests to it, so
        // the three strings have to change together.
        engine->sites.extractorPath = QStringLiteral("/ip7z/7zip/releases/download/26.00/7zr.exe");
        const QString sevenZip = engine->dir.filePath(QStringLiteral("7z"));
        writeFile(sevenZip);
        engine->location =
            std::make_unique<EngineLocation>(engine->dir.filePath(QStringLiteral("app")),
                                             engine->dir.filePath(QStringLiteral("tmp")), sevenZip);
        // Reports 2^50 bytes free, about a petabyte, so that the outcome does not depend on the
        // disk of the machine running the tests.
        engine->location->setFreeSpaceProbe([](const QString&) {
            return VolumeSpace{QStringLiteral("/"), qint64(1) << 50};
        });
        // An empty folder is enough for this part to count as installed.
        QDir().mkpath(engine->location->comfyFolder());
        const QList<DownloadTarget> models = engineModelDownloads(*engine->location, engine->sites);
        // Leaves out the last entry, which is the LoRA. The tests take the same entry with last(),
        // so they rely on it staying at the end of the list.
        for (const DownloadTarget& model : models.mid(0, models.size() - 1)) {
            writeFile(model.path);
            // Resizing works only on a file that exists, hence the write before it. The size is in
            // decimal megabytes: an expectedMb of 500 gives 500,000,000 bytes.
            QFile(model.path).resize(model.expectedMb * 1'000'000); // sparse, instantly "complete"
        }
        return engine;
    }

    // The caller owns the screen and must declare the location first, so that the screen is
    // destroyed before it. Showing the window matters too: isVisible() is false for children of a
    // window that was never shown.
    std::unique_ptr<EngineSetupScreen> openScreen(EngineLocation& location, const BuildSettings& sites) {
        auto screen = std::make_unique<EngineSetupScreen>(location, sites, shortTimings());
        connect(screen.get(), &EngineSetupScreen::finished, this, [this] { ++m_finished; });
        screen->resize(1180, 760);
        screen->show();
        return screen;
    }

    // Looks the widget up by object name and gives null when there is none, so renaming an object
    // in the screen breaks the tests at run time, not at compile time.
    static QLabel* label(QWidget* screen, const char* name) { return screen->findChild<QLabel*>(name); }
    static QPushButton* button(QWidget* screen, const char* name) {
        return screen->findChild<QPushButton*>(name);
    }

private slots:
    void initTestCase() {
        qputenv("PATH", QDir::toNativeSeparators(m_bin.path()).toLocal8Bit() +
                            QDir::listSeparator().toLatin1() + qgetenv("PATH"));
    }

    // Runs before every data row as well, so each row of a table starts from zero.
    void init() { m_finished = 0; }

    // The threshold is 8000, not 8192: 7999 is refused and 8000 accepted. No value at all is
    // refused like too small a one.
    void stateFollowsTheVerdict_data() {
        QTest::addColumn<std::optional<qint64>>("vram");
        QTest::addColumn<bool>("ok");
        QTest::newRow("none") << std::optional<qint64>() << false;
        QTest::newRow("7999") << std::optional<qint64>(7999) << false;
        QTest::newRow("8000") << std::optional<qint64>(8000) << true;
    }

    void stateFollowsTheVerdict() {
        QFETCH(std::optional<qint64>, vram);
        QFETCH(bool, ok);
        EngineSetupState state;
        // The state starts without a verdict; everything checked below follows from this one call.
        state.setVram(vram);
        QCOMPARE(state.gpuOk(), ok);
        QCOMPARE(state.showsSkip(), !ok);
        QCOMPARE(state.mainButtonEnabled(), ok);
        QCOMPARE(state.beginInstall(), ok); // refused without a qualifying GPU
        QCOMPARE(state.installing(), ok);
        // The rest needs a running installation, which a refused state never reaches.
        if (!ok)
            return;
        QVERIFY(!state.beginInstall()); // one installation at a time
        state.report(QStringLiteral("Chuẩn bị"), std::nullopt, QStringLiteral("Kiểm tra 7-Zip…"));
        QCOMPARE(state.mainButtonLabel(), QStringLiteral("Đang cài… không tắt app"));
        QVERIFY(!state.mainButtonEnabled());
        // Failing ends the installation but keeps the GPU verdict, so the button returns to its
        // first label and beginInstall() below succeeds without another setVram().
        state.fail(QStringLiteral("Timeout kết nối — kiểm tra mạng"));
        QCOMPARE(state.error(), std::optional<QString>(QStringLiteral("Timeout kết nối — kiểm tra mạng")));
        QCOMPARE(state.mainButtonLabel(), QStringLiteral("Bắt đầu cài Engine AI"));
        QVERIFY(state.beginInstall());
        QCOMPARE(state.error(), std::nullopt); // cleared at once
        state.finish();
        QVERIFY(state.done() && !state.installing());
        QVERIFY(!state.error());
    }

    // Each row ends at the moment the line is read. Two steady samples give 24,800,000 bytes in 2
    // s, or 12.4 MB/s; the 2,975,200,000 left take about 239.9 s, shown as 4 minutes.
    void speedAndTimeLeft_data() {
        QTest::addColumn<qint64>("total"); // -1: unknown
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<QString>("line"); // empty: no line
        QTest::newRow("steady 12.4 MB/s, 4 minutes left")
            << qint64(3'000'000'000) << Samples{{0, 0}, {1000, 12'400'000}, {2000, 24'800'000}}
            << "12.4 MB/s — còn khoảng 4 phút";
        QTest::newRow("nothing in the first second")
            << qint64(3'000'000'000) << Samples{{0, 0}, {900, 12'000'000}} << QString();
        QTest::newRow("unknown size") << qint64(-1) << Samples{{0, 0}, {2000, 24'000'000}} << QString();
        QTest::newRow("stalled") << qint64(3'000'000'000) << Samples{{0, 5}, {3000, 5}} << QString();
        // The last second alone would give 12 MB/s. Over the whole window it is 15,000,000 bytes
        // in 5 s, or 3.0 MB/s, and the 85,000,000 left need 28.3 s, rounded up to 29.
        QTest::newRow("a burst is smoothed over the window")
            << qint64(100'000'000) << Samples{{0, 0},
                                              {1000, 1'000'000},
                                              {2000, 2'000'000},
                                              {3000, 3'000'000},
                                              {4000, 4'000'000},
                                              {5000, 15'000'000}}
            << "3.0 MB/s — còn khoảng 29 giây";
        // The sample at 0 has dropped out by 12000, so the speed is 60,999,000 bytes over 6 s,
        // about 10.2 MB/s. Counting from 0 would give 5.1. The 39,000,000 left take 3.8 s, shown
        // as 4.
        QTest::newRow("the window moves on")
            << qint64(100'000'000) << Samples{{0, 0}, {6000, 1'000}, {12000, 61'000'000}}
            << "10.2 MB/s — còn khoảng 4 giây";
        // 1,700,000 bytes in 2 s is 850 KB/s. The 18,398,300,000 left take about 21,645 s, which
        // is 6 hours and 45 seconds, and the minutes are rounded up to 1.
        QTest::newRow("slow: KB/s and hours") << qint64(18'400'000'000) << Samples{{0, 0}, {2000, 1'700'000}}
                                              << "850 KB/s — còn khoảng 6 giờ 1 phút";
        // The name passed stays "F" in every row, so it is the byte count falling from 900,000,000
        // to 1,000 that marks the new file. Its own history is too short for a speed.
        QTest::newRow("a new file starts over")
            << qint64(1'000'000'000) << Samples{{0, 0}, {5000, 900'000'000}, {5500, 1'000}} << QString();
    }

    void speedAndTimeLeft() {
        QFETCH(qint64, total);
        QFETCH(Samples, samples);
        QFETCH(QString, line);
        TransferRate rate;
        for (const auto& [ms, bytes] : samples)
            rate.sample(QStringLiteral("F"), bytes, total, ms);
        // The line is asked for at the time of the last sample. A missing line becomes an empty
        // string here, to match the empty expectation in the table.
        QCOMPARE(rate.line(samples.last().first).value_or(QString()), line);
    }

    void showsTheGpuVerdict_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        const QString notFound = QStringLiteral("Không tìm thấy GPU NVIDIA — engine local cần GPU ≥ 8 GB");
        // The text divides by 1024 while the verdict compares the raw number: 8000 / 1024 is 7.81
        // and 7999 / 1024 is 7.81 too, so both rows read 7.8 GB yet get opposite verdicts.
        QTest::newRow("8000") << QByteArray("out 8000") << "GPU của bạn: 7.8 GB VRAM — đạt yêu cầu" << true;
        QTest::newRow("7999") << QByteArray("out 7999") << "GPU của bạn: 7.8 GB VRAM — cần ≥ 8 GB" << false;
        // 24576 / 1024 is 24.0; the second card's 8192 does not show in the line.
        QTest::newRow("two GPUs") << QByteArray("out 24576\nout 8192")
                                  << "GPU của bạn: 24.0 GB VRAM — đạt yêu cầu" << true;
        QTest::newRow("text") << QByteArray("out No devices were found") << notFound << false;
        // The output alone would qualify, but a failing exit code discards it.
        QTest::newRow("exit 9") << QByteArray("out 8192\nexit 9") << notFound << false;
        // It leaves a mark when it ends, so the test can wait for the abandoned run to finish.
        QTest::newRow("past the limit")
            << QByteArray("sleep 3000\nmark .ended\nout 8192") << notFound << false;
    }

    void showsTheGpuVerdict() {
        QFETCH(QByteArray, program);
        QFETCH(QString, line);
        QFETCH(bool, ok);
        standInGpu(program);
        EngineLocation location(m_bin.path());
        auto screen = openScreen(location, BuildSettings{});
        // While the probe runs: the not-found line, a disabled button and the skip link.
        QCOMPARE(label(screen.get(), "gpuLine")->text(),
                 QStringLiteral("Không tìm thấy GPU NVIDIA — engine local cần GPU ≥ 8 GB"));
        QVERIFY(!button(screen.get(), "installButton")->isEnabled());
        QVERIFY(button(screen.get(), "skipButton")->isVisible());

        // A running probe and a failed one show the same text, so only probed() tells them apart.
        // Nothing has run the event loop since the screen opened, so the result cannot be in yet.
        QVERIFY(!screen->state().probed());
        QTRY_VERIFY_WITH_TIMEOUT(screen->state().probed(), 4000);
        QCOMPARE(label(screen.get(), "gpuLine")->text(), line);
        QCOMPARE(button(screen.get(), "installButton")->isEnabled(), ok);
        QCOMPARE(button(screen.get(), "skipButton")->isVisible(), !ok);
        QCOMPARE(button(screen.get(), "installButton")->text(), QStringLiteral("Bắt đầu cài Engine AI"));
        QVERIFY(!button(screen.get(), "startButton")->isVisible());
        // The keyboard rests on the action there is: install, or else the skip link.
        QCOMPARE(screen->focusWidget(), button(screen.get(), ok ? "installButton" : "skipButton"));
        if (!ok) {
            QTest::keyClick(button(screen.get(), "skipButton"), Qt::Key_Space);
            QCOMPARE(m_finished, 1);
        }
        const QString ended = m_bin.filePath(QStringLiteral("nvidia-smi.ended"));
        // Only the row past the limit has this word in its script.
        if (program.contains("ended")) {
            // The verdict did not wait for the program; the program still ends on its own.
            QVERIFY(!QFile::exists(ended));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended), 6000);
            // The mark comes before the program's last step, so this gives the process time to
            // exit before another test writes over its file.
            QTest::qWait(200);
            QFile::remove(ended);
        }
    }

    void installsWithLiveProgress() {
        standInGpu("out 8192");
        auto engine = nearlyInstalledEngine();
        // The one file nearlyInstalledEngine() left out, and so the only one this run requests.
        const DownloadTarget lora = engineModelDownloads(*engine->location, engine->sites).last();
        FakeResponse late = FakeResponse::file(QByteArray(200'000, 'l'));
        // The delay keeps the installation running while the checks after the click are made.
        late.delayMs = 300;
        engine->site.on("GET", lora.url.path().toUtf8(), late);
        auto screen = openScreen(*engine->location, engine->sites);
        QPushButton* install = button(screen.get(), "installButton");
        QTRY_VERIFY_WITH_TIMEOUT(install->isEnabled(), 4000);
        QVERIFY(!button(screen.get(), "skipButton")->isVisible()); // the GPU qualifies

        QTest::mouseClick(install, Qt::LeftButton);
        // Everything but the LoRA was skipped at once; its download waits for the late answer.
        QVERIFY(screen->state().installing());
        QCOMPARE(install->text(), QStringLiteral("Đang cài… không tắt app"));
        QVERIFY(!install->isEnabled());
        QCOMPARE(label(screen.get(), "stepTitle")->text(), QStringLiteral("CLIP Vision H"));
        QCOMPARE(label(screen.get(), "stepMessage")->text(), QStringLiteral("CLIP Vision H đã có — bỏ qua"));
        auto* bar = screen->findChild<QProgressBar*>("installProgress");
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 1000); // determinate
        // A skipped file reports itself as complete, so the bar stands at 1000 of 1000 until the
        // LoRA's first progress arrives.
        QCOMPARE(bar->value(), 1000);
        QVERIFY(!screen->rateLine()); // no speed before a file has run for a second
        QVERIFY(!screen->findChild<QLabel*>("rateLine")->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(screen->state().done(), 4000);
        QVERIFY(!bar->isVisible());
        QVERIFY(label(screen.get(), "installDone")->isVisible());
        QCOMPARE(label(screen.get(), "installDone")->text(), QStringLiteral("Cài xong! Engine đã sẵn sàng"));
        QVERIFY(!install->isVisible());
        QVERIFY(!button(screen.get(), "skipButton")->isVisible());
        QPushButton* start = button(screen.get(), "startButton");
        QVERIFY(start->isVisible());
        QCOMPARE(start->text(), QStringLiteral("Bắt đầu dùng Quilvo"));
        QCOMPARE(screen->focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Space);
        QCOMPARE(m_finished, 1);
        QVERIFY(QFileInfo::exists(lora.path));
    }

    void aFailureIsShownAndTheButtonOfferedAgain() {
        standInGpu("out 12288");
        auto engine = nearlyInstalledEngine();
        // The location still names this path, but with the file gone the run cannot skip the step.
        QFile::remove(engine->location->installedSevenZip()); // 7-Zip has to be downloaded first
        FakeResponse slow = FakeResponse::text(404, "gone");
        slow.delayMs = 300;
        engine->site.on("GET", "/ip7z/7zip/releases/download/26.00/7zr.exe", slow);
        auto screen = openScreen(*engine->location, engine->sites);
        QPushButton* install = button(screen.get(), "installButton");
        QTRY_VERIFY_WITH_TIMEOUT(install->isEnabled(), 4000);

        QTest::mouseClick(install, Qt::LeftButton);
        auto* bar = screen->findChild<QProgressBar*>("installProgress");
        QCOMPARE(label(screen.get(), "stepTitle")->text(), QStringLiteral("Chuẩn bị"));
        QCOMPARE(label(screen.get(), "stepMessage")->text(), QStringLiteral("Kiểm tra 7-Zip…"));
        QCOMPARE(bar->maximum(), 0); // indeterminate: no fraction for this step

        QLabel* error = label(screen.get(), "installError");
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 4000);
        QCOMPARE(error->text(), QStringLiteral("Tải 7-Zip (nhẹ) lỗi (HTTP 404)"));
        QVERIFY(!bar->isVisible());
        QVERIFY(install->isEnabled());
        QCOMPARE(install->text(), QStringLiteral("Bắt đầu cài Engine AI"));

        // A failure leaves the screen ready for another run, with no new probe.
        QTest::mouseClick(install, Qt::LeftButton);
        QVERIFY(!error->isVisible()); // the old error goes at once
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 4000);
        // One request for each click: a failed download is not tried again by itself.
        QCOMPARE(engine->site.count("GET", "/ip7z/7zip/releases/download/26.00/7zr.exe"), 2);
        QCOMPARE(m_finished, 0);
    }

    void aScreenClosedDuringAnInstallIsLeftAlone() {
        standInGpu("out 8192");
        auto engine = nearlyInstalledEngine();
        const DownloadTarget lora = engineModelDownloads(*engine->location, engine->sites).last();
        FakeResponse late = FakeResponse::file("lora");
        late.delayMs = 200;
        engine->site.on("GET", lora.url.path().toUtf8(), late);
        auto screen = openScreen(*engine->location, engine->sites);
        QTRY_VERIFY_WITH_TIMEOUT(button(screen.get(), "installButton")->isEnabled(), 4000);
        // Starts the run directly, as the button's click would.
        screen->install();
        QVERIFY(screen->state().installing());
        // Destroys the screen before the 200 ms answer. The engine stays in scope, since the run
        // still needs its site and folder.
        screen.reset();
        // The run goes on without a screen to report to.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lora.path), 4000);
        QCOMPARE(m_finished, 0);
    }
};

// The test class is defined in a .cpp, so its generated moc code is included at the end, after the
// class.
QUILVO_TEST_MAIN(TestEngineSetupScreen)
#include "tst_engine_setup_screen.moc"
