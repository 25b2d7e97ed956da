// bench_download: a large file from a local server with the engine's FileDownloader, against curl.
//
//   bench_download [--size-mb N] [--folder DIR] [--rounds N]
//
// Makes a file of N MB (default 2048), serves it from a child process on 127.0.0.1, downloads it
// with `curl -o` and with FileDownloader into a real folder, each --rounds times (default 3, the
// best run of each counting for the throughput), and prints on its last line the throughput as a
// ratio to curl's, the peak growth of resident memory while downloading and the longest the main
// thread went without running its timers (both over every run of ours), the number of progress
// reports, and the bytes that crossed the wire for a download whose connection dropped at half and
// was resumed.

#include "engine/file_downloader.h"
#include "file_server.h"
#include "heartbeat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace quilvo;

namespace {

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A file of `bytes` with varying content (not sparse: the server really reads it).
bool makeFile(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 9));
    for (qint64 written = 0; written < bytes;) {
        const qint64 n = std::min<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

struct Run {
    double seconds = 0;
    double memoryGrowthMb = 0;
    int reports = 0;
    double longestBlockMs = 0;
    QString failure;
};

QCoro::Task<> downloadOnce(QUrl url, QString target, Run* run) {
    try {
        co_await FileDownloader().download(
            url, target, QStringLiteral("Bench"), 1,
            [run](const QString&, std::optional<double>, const QString& message) {
                // Percentage lines only: the final "xong" line is not one.
                if (message.contains(QLatin1Char('%')))
                    ++run->reports;
            });
    } catch (const std::exception& error) {
        run->failure = QString::fromStdString(error.what());
    }
}

Run measureDownloader(const QUrl& url, const QString& target) {
    Run run;
    const double baseline = residentMb();
    double peak = baseline;
    // A 1 ms heartbeat on the main thread: a gap between beats is time the thread was busy.
    // Memory every 20th beat: reading /proc each millisecond would itself load the thread.
    int beats = 0;
    quilvo::test::Heartbeat heartbeat(1, [&] {
        if (++beats % 20 == 0)
            peak = std::max(peak, residentMb());
    });
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(downloadOnce(url, target, &run));
    run.seconds = clock.nsecsElapsed() / 1e9;
    heartbeat.stop();
    run.longestBlockMs = heartbeat.longestStopMs();
    run.memoryGrowthMb = std::max(peak, residentMb()) - baseline;
    return run;
}

std::optional<double> measureCurl(const QUrl& url, const QString& target, QString* failure) {
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-o"), target, url.toString()});
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
        *failure = QStringLiteral("curl: ") + QString::fromLocal8Bit(curl.readAllStandardError()) +
                   curl.errorString();
        return std::nullopt;
    }
    return clock.nsecsElapsed() / 1e9;
}

// Starts the file server in a child process; the address of the file, or an empty one.
QUrl startServer(QProcess& server, const QString& source, bool dropAtHalf) {
    QStringList arguments{QStringLiteral("--serve"), source};
    if (dropAtHalf)
        arguments << QStringLiteral("--drop-at-half");
    server.start(QCoreApplication::applicationFilePath(), arguments);
    if (!server.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "the file server did not start\n");
        return {};
    }
    return QUrl(QStringLiteral("http://127.0.0.1:%1/file.bin").arg(server.readLine().trimmed().toInt()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("size-mb"), QStringLiteral("Size of the file in MB."),
                      QStringLiteral("N"), QStringLiteral("2048")});
    parser.addOption(
        {QStringLiteral("folder"), QStringLiteral("Where the files go."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Runs of each client; the best counts."),
                      QStringLiteral("N"), QStringLiteral("3")});
    parser.addOption(
        {QStringLiteral("serve"), QStringLiteral("(internal) serve this file."), QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("drop-at-half"), QStringLiteral("(internal) cut the first answer at half.")});
    parser.process(app);

    if (parser.isSet(QStringLiteral("serve")))
        return quilvo::bench::serveFile(parser.value(QStringLiteral("serve")),
                                        parser.isSet(QStringLiteral("drop-at-half")));

    QTemporaryDir work(
        parser.isSet(QStringLiteral("folder"))
            ? QDir(parser.value(QStringLiteral("folder"))).filePath(QStringLiteral("bench-XXXXXX"))
            : QDir::tempPath() + QStringLiteral("/bench-download-XXXXXX"));
    const qint64 bytes = parser.value(QStringLiteral("size-mb")).toLongLong() * 1'000'000;
    const QString source = work.filePath(QStringLiteral("source.bin"));
    std::printf("making a %.2f GB file…\n", bytes / 1e9);
    std::fflush(stdout);
    if (!makeFile(source, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }

    QProcess server;
    const QUrl url = startServer(server, source, false);
    if (url.isEmpty())
        return 1;

    // Each client several times, taking its best run (on a shared machine one run can take twice as
    // long as the next), each from a disk with nothing left to write back.
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
    QString failure;
    const QString curlTarget = work.filePath(QStringLiteral("curl.bin"));
    const QString ourTarget = work.filePath(QStringLiteral("ours.bin"));
    std::optional<double> curlSeconds;
    std::optional<Run> ours;
    // Blocks and memory count from every run of ours, not only from the fastest.
    double worstBlockMs = 0;
    double mostMemoryMb = 0;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(curlTarget);
        QFile::remove(ourTarget);
        ::sync();
        const std::optional<double> seconds = measureCurl(url, curlTarget, &failure);
        if (!seconds)
            break;
        curlSeconds = std::min(curlSeconds.value_or(*seconds), *seconds);
        QFile::remove(curlTarget);
        ::sync();
        Run run = measureDownloader(url, ourTarget);
        worstBlockMs = std::max(worstBlockMs, run.longestBlockMs);
        mostMemoryMb = std::max(mostMemoryMb, run.memoryGrowthMb);
        if (!run.failure.isEmpty() || !ours || run.seconds < ours->seconds)
            ours = run;
        if (!run.failure.isEmpty())
            break;
    }
    server.kill();
    server.waitForFinished();
    if (!curlSeconds || !ours || !ours->failure.isEmpty()) {
        std::fprintf(stderr, "%s%s\n", qPrintable(failure), ours ? qPrintable(ours->failure) : "");
        return 1;
    }
    if (QFileInfo(ourTarget).size() != bytes) {
        std::fprintf(stderr, "the downloaded file has the wrong size\n");
        return 1;
    }

    // The connection dropped at half, then a second run: only the rest should cross the wire again.
    QFile::remove(ourTarget);
    QProcess dropping;
    const QUrl droppingUrl = startServer(dropping, source, true);
    if (droppingUrl.isEmpty())
        return 1;
    const Run cut = measureDownloader(droppingUrl, ourTarget);
    const Run resumed = measureDownloader(droppingUrl, ourTarget);
    for (const Run& run : {cut, resumed}) {
        worstBlockMs = std::max(worstBlockMs, run.longestBlockMs);
        mostMemoryMb = std::max(mostMemoryMb, run.memoryGrowthMb);
    }
    dropping.kill();
    dropping.waitForFinished();
    qint64 overWire = 0;
    for (const QByteArray& line : dropping.readAllStandardOutput().split('\n'))
        if (line.startsWith("sent "))
            overWire += line.mid(5).toLongLong();
    if (cut.failure.isEmpty() || !resumed.failure.isEmpty() || QFileInfo(ourTarget).size() != bytes) {
        std::fprintf(stderr, "the interrupted download did not end whole: %s\n", qPrintable(resumed.failure));
        return 1;
    }

    std::printf("curl: %.2f s (%.0f MB/s); FileDownloader: %.2f s (%.0f MB/s)\n", *curlSeconds,
                bytes / 1e6 / *curlSeconds, ours->seconds, bytes / 1e6 / ours->seconds);
    std::printf(
        "throughput %.2f x curl, memory growth %.1f MiB, progress reports %d, longest main-thread block "
        "%.1f ms, bytes over the wire with a drop at half %.4f x the file\n",
        *curlSeconds / ours->seconds, mostMemoryMb, ours->reports, worstBlockMs,
        double(overWire) / double(bytes));
    return 0;
}
