// The GPU probe against stand-ins of nvidia-smi: real child processes found through the search path.

#include "async.h"
#include "engine/gpu_probe.h"
#include "engine/system_programs.h"
#include "stand_in_program.h"
#include "test_context.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;
using namespace std::chrono_literals;
using quilvo::test::settle;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(quilvo::HostSystem)

class TestGpuProbe : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A stand-in program doing `steps` (tests/support/stand_in.cpp).
    QString script(const QString& name, const QByteArray& steps) {
        // The folder lives as long as the test object, so files from one test are still there for
        // the next; tests with different needs use different names.
        return quilvo::test::standInProgram(m_dir.path(), name, steps);
    }

private slots:
    void answersFromTheProgram_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("memory");
        QTest::newRow("one GPU") << QByteArray("out 8192") << std::optional<qint64>(8192);
        // Spaces around the number are accepted and only the first line counts: 24576, not 8192
        // and not the sum.
        QTest::newRow("two GPUs: the first")
            << QByteArray("out   24576 \nout 8192") << std::optional<qint64>(24576);
        QTest::newRow("not a number") << QByteArray("out NVIDIA-SMI has failed") << std::optional<qint64>();
        // Refused as a whole, not cut down to 8192.
        QTest::newRow("a fraction") << QByteArray("out 8192.5") << std::optional<qint64>();
        // The output alone would pass as 8192; the exit code overrules it.
        QTest::newRow("failed exit") << QByteArray("out 8192\nexit 9") << std::optional<qint64>();
        QTest::newRow("empty") << QByteArray() << std::optional<qint64>();
        QTest::newRow("negative") << QByteArray("out -8192") << std::optional<qint64>();
        // About ten times the largest qint64, so it must give no answer instead of a wrapped
        // number.
        QTest::newRow("past 64 bits") << QByteArray("out 94444444444444444441") << std::optional<qint64>();
    }

    void answersFromTheProgram() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, memory);
        const QString program = script(QStringLiteral("nvidia-smi"), body);
        // The star unwraps the outcome's own value; the optional inside it is compared, so "no
        // GPU" is an ordinary answer, not an error.
        QCOMPARE(*settle(GpuProbe(program, 5000ms).queryTotalMemoryMb()).value, memory);
    }

    void asksWithExactlyTheTwoArguments() {
        const QString seen = m_dir.filePath(QStringLiteral("arguments"));
        const QString program =
            script(QStringLiteral("probe-args"), "argsto " + seen.toUtf8() + "\nout 4096");
        QCOMPARE(*settle(GpuProbe(program, 5000ms).queryTotalMemoryMb()).value, std::optional<qint64>(4096));
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One argument per line, compared whole, so an extra, missing or reordered argument fails.
        QCOMPARE(file.readAll(), QByteArray("--query-gpu=memory.total\n--format=csv,noheader,nounits\n"));
    }

    void noProgramOrNoAnswerInTimeIsNoGpu() {
        QCOMPARE(
            *settle(GpuProbe(m_dir.filePath(QStringLiteral("missing")), 5000ms).queryTotalMemoryMb()).value,
            std::nullopt);
        // It leaves a mark when it ends, so the test can wait for the abandoned run to finish.
        const QString slow = script(QStringLiteral("slow"), "sleep 3000\nmark .ended\nout 8192");
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(*settle(GpuProbe(slow, 200ms).queryTotalMemoryMb()).value, std::nullopt);
        // The bound sits between the 200 ms limit and the 3000 ms sleep, leaving a loaded machine
        // about 2.3 s of slack while still proving that the sleep was not waited out.
        QVERIFY(clock.elapsed() < 2500); // given up at the limit, not at the program's end
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath(QStringLiteral("slow.ended"))), 6000);
        QTest::qWait(200); // the abandoned run collects the program's end and lets go of it
    }

    void theLineOnTheScreen_data() {
        QTest::addColumn<std::optional<qint64>>("memory");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << std::optional<qint64>() << false
                              << "Không tìm thấy GPU NVIDIA — engine local cần GPU ≥ 8 GB";
        QTest::newRow("8192") << std::optional<qint64>(8192) << true
                              << "GPU của bạn: 8.0 GB VRAM — đạt yêu cầu";
        // The verdict goes by the raw number, not the rounded text: 8000 / 1024 = 7.81 shows as
        // 7.8 and passes, while 7999 shows the same 7.8 and fails.
        QTest::newRow("8000") << std::optional<qint64>(8000) << true
                              << "GPU của bạn: 7.8 GB VRAM — đạt yêu cầu";
        QTest::newRow("7999") << std::optional<qint64>(7999) << false
                              << "GPU của bạn: 7.8 GB VRAM — cần ≥ 8 GB";
        // 8448 / 1024 is exactly 8.25, halfway between 8.2 and 8.3.
        QTest::newRow("tie goes up") << std::optional<qint64>(8448) << true
                                     << "GPU của bạn: 8.3 GB VRAM — đạt yêu cầu";
        // The fuzzer's number: ten times it overflows.
        QTest::newRow("a 19-digit number") << std::optional<qint64>(4444444444444444441) << true
                                           << "GPU của bạn: 4340277777777777.8 GB VRAM — đạt yêu cầu";
    }

    void theLineOnTheScreen() {
        QFETCH(std::optional<qint64>, memory);
        // QTEST compares with the named column of the current row, so "ok" and "line" need no
        // QFETCH.
        QTEST(gpuMeetsRequirement(memory), "ok");
        QTEST(gpuLine(memory), "line");
    }

    // Where each system keeps nvidia-smi and 7-Zip, from its environment: Program Files may be on
    // another drive or in another language, and the 64-bit folder wins over a 32-bit one.
    void systemProgramsFollowTheEnvironment_data() {
        QTest::addColumn<HostSystem>("system");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QStringList>("nvidiaSmi");
        QTest::addColumn<QString>("sevenZip");
        QTest::newRow("Windows")
            << HostSystem::Windows
            << QStringList{QStringLiteral("SystemRoot=C:\\Windows"),
                           QStringLiteral("ProgramFiles=C:\\Program Files")}
            << QStringList{QStringLiteral("nvidia-smi.exe"),
                           QStringLiteral("C:/Windows/System32/nvidia-smi.exe"),
                           QStringLiteral("C:/Program Files/NVIDIA Corporation/NVSMI/nvidia-smi.exe")}
            << QStringLiteral("C:/Program Files/7-Zip/7z.exe");
        // ProgramW6432 is preferred whenever it is set, for both tools.
        QTest::newRow("Windows, 64-bit folder on D: beside a 32-bit one")
            << HostSystem::Windows
            << QStringList{QStringLiteral("SystemRoot=D:\\WINDOWS"),
                           QStringLiteral("ProgramFiles=D:\\Program Files (x86)"),
                           QStringLiteral("ProgramW6432=D:\\Programme")}
            << QStringList{QStringLiteral("nvidia-smi.exe"),
                           QStringLiteral("D:/WINDOWS/System32/nvidia-smi.exe"),
                           QStringLiteral("D:/Programme/NVIDIA Corporation/NVSMI/nvidia-smi.exe")}
            << QStringLiteral("D:/Programme/7-Zip/7z.exe");
        // Without variables the nvidia-smi list shrinks to the bare name, while 7-Zip still gets a
        // fixed default path.
        QTest::newRow("Windows, nothing set")
            << HostSystem::Windows << QStringList{} << QStringList{QStringLiteral("nvidia-smi.exe")}
            << QStringLiteral("C:/Program Files/7-Zip/7z.exe");
        // ProgramFiles is set here to show that it has no effect on this system.
        QTest::newRow("Linux") << HostSystem::Unix
                               << QStringList{QStringLiteral("ProgramFiles=C:\\Program Files")}
                               << QStringList{QStringLiteral("nvidia-smi")} << QStringLiteral("/usr/bin/7zz");
    }

    void systemProgramsFollowTheEnvironment() {
        QFETCH(HostSystem, system);
        QFETCH(QStringList, variables);
        QFETCH(QStringList, nvidiaSmi);
        QFETCH(QString, sevenZip);
        // Starts empty, so the variables of the machine running the test cannot leak in.
        QProcessEnvironment environment;
        for (const QString& variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        // Lists are compared element by element, so the order of the candidates is checked too:
        // bare name, system folder, then Program Files.
        QCOMPARE(nvidiaSmiCandidates(environment, system), nvidiaSmi);
        QCOMPARE(installedSevenZipPath(environment, system), sevenZip);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestGpuProbe)
#include "tst_gpu_probe.moc"
