// bench_download: a large file from a local server with the engine's FileDownloader, against curl
// (one stream) and aria2c (eight).
//
//   bench_download [--size-mb N] [--folder DIR] [--rounds N] [--per-connection-mbps X]
//                  [--line-mbps Y] [--rtt-ms Z] [--no-ranges]
//   bench_download --url URL [--folder DIR] [--rounds N]
//
// Makes a file of N MB (default 1000) and serves it from a child process on 127.0.0.1, declaring
// its SHA-256 as a model hub does. First across a "long line": every connection limited to X MB/s
// (default 20), all of them to Y MB/s (default 200), Z ms (default 40) added to every answer; the
// downloader, curl and aria2c -x8 -s8 each --rounds times (default 3; the best run counts), a round of
// each in turn. Then on the plain loopback, the downloader as it is against itself limited to one
// stream (three times the rounds: a run takes a second there, and this machine's noise is larger). Then a
// download killed at half (a child process) and run again. Every file is compared with the source byte for
// byte. The last line gives the throughputs as ratios, the largest memory growth and the longest
// main-thread stop over all of the downloader's runs, the progress reports, the bytes that crossed
// the wire for the killed and resumed download against the file's size, and the longest time from
// the last byte to the file in place against the download's time.
// With --url, one address is downloaded with the downloader alone and the same figures printed.

#include "core/build_settings.h"
#include "engine/download_resume.h"
#include "engine/file_downloader.h"
#include "engine/sha256.h"
#include "file_server.h"
#include "heartbeat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <vector>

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

// A file of `bytes` with varying content (not sparse: the server really reads it); its SHA-256.
std::optional<QByteArray> makeFile(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    QByteArray block(8 * 1024 * 1024, Qt::Uninitialized);
    Sha256 hash;
    for (qint64 written = 0, round = 0; written < bytes; ++round) {
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((i * 131) ^ (i >> 9) ^ round);
        const qint64 n = std::min<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), n) != n)
            return std::nullopt;
        hash.add(QByteArrayView(block.constData(), n));
        written += n;
    }
    return hash.hex();
}

// True when the two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b) {
    QFile one(a);
    QFile two(b);
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly) || one.size() != two.size())
        return false;
    QByteArray x(8 * 1024 * 1024, Qt::Uninitialized);
    QByteArray y(8 * 1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = one.read(x.data(), x.size());
        if (n != two.read(y.data(), y.size()) || n < 0)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(x.constData(), y.constData(), size_t(n)) != 0)
            return false;
    }
}

struct Run {
    double seconds = 0;
    double memoryGrowthMb = 0;
    int reports = 0;
    double longestBlockMs = 0;
    double longestBlockBusyMs = 0; // of it, the time the thread ran
    double verifySeconds = 0;      // from the last byte to the file in place
    QString failure;
};

QCoro::Task<> downloadOnce(QUrl url, QString target, RangeRules rules, Run* run, QElapsedTimer* clock,
                           double* lastByte) {
    try {
        // Named before the wait: GCC 12 cannot build a braced list inside a co_await.
        DownloadTarget file{.url = url, .path = target, .label = QStringLiteral("Bench"), .expectedMb = 1};
        DownloadReports reports{.progress =
                                    [run](const QString&, std::optional<double>, const QString& message) {
                                        // Percentage lines only: the final "xong" line is not one.
                                        if (message.contains(QLatin1Char('%')))
                                            ++run->reports;
                                    },
                                .transfer =
                                    [clock, lastByte](const QString&, qint64 received, qint64 total) {
                                        if (total > 0 && received >= total && *lastByte < 0)
                                            *lastByte = clock->nsecsElapsed() / 1e9;
                                    }};
        co_await FileDownloader(Timings{}.engineDownloadHeaders, Timings{}.engineDownloadStall, rules)
            .download(std::move(file), std::move(reports));
    } catch (const std::exception& error) {
        run->failure = QString::fromStdString(error.what());
    }
}

Run measureDownloader(const QUrl& url, const QString& target, RangeRules rules = {}) {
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
    double lastByte = -1;
    QCoro::waitFor(downloadOnce(url, target, rules, &run, &clock, &lastByte));
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.verifySeconds = lastByte >= 0 ? run.seconds - lastByte : 0;
    heartbeat.stop();
    run.longestBlockMs = heartbeat.longestStopMs();
    run.longestBlockBusyMs = heartbeat.longestGapBusyMs();
    run.memoryGrowthMb = std::max(peak, residentMb()) - baseline;
    return run;
}

// A client in a child process; its time, or nothing with `failure` set.
std::optional<double> measureTool(const QString& program, const QStringList& arguments, QString* failure) {
    QProcess tool;
    QElapsedTimer clock;
    clock.start();
    tool.start(program, arguments);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *failure = program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAllStandardError()) +
                   tool.errorString();
        return std::nullopt;
    }
    return clock.nsecsElapsed() / 1e9;
}

// The file server in a child process; the address of the file, or an empty one.
QUrl startServer(QProcess& server, const QString& source, const QStringList& options) {
    server.start(QCoreApplication::applicationFilePath(),
                 QStringList{QStringLiteral("--serve"), source} + options);
    if (!server.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "the file server did not start\n");
        return {};
    }
    return QUrl(QStringLiteral("http://127.0.0.1:%1/file.bin").arg(server.readLine().trimmed().toInt()));
}

// Bytes the server reports sent since this was last asked.
qint64 sentSinceLastAsked(QProcess& server) {
    server.waitForReadyRead(300);
    qint64 sent = 0;
    for (const QByteArray& line : server.readAllStandardOutput().split('\n'))
        if (line.startsWith("sent "))
            sent += line.mid(5).toLongLong();
    return sent;
}

// Everything ours did, for the last line.
struct Totals {
    double worstBlockMs = 0;
    double worstBlockBusyMs = 0;
    double mostMemoryMb = 0;
    int mostReports = 0;
    double worstVerifyShare = 0; // last byte to file in place ÷ the download's time
    void add(const Run& run) {
        if (run.longestBlockMs > worstBlockMs) {
            worstBlockMs = run.longestBlockMs;
            worstBlockBusyMs = run.longestBlockBusyMs;
        }
        mostMemoryMb = std::max(mostMemoryMb, run.memoryGrowthMb);
        mostReports = std::max(mostReports, run.reports);
        if (run.failure.isEmpty() && run.seconds > run.verifySeconds)
            worstVerifyShare =
                std::max(worstVerifyShare, run.verifySeconds / (run.seconds - run.verifySeconds));
    }
};

int giveUp(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

// One client's best time over the rounds; nothing (with `failure` set) when a run failed or its
// file is not the source's.
struct Client {
    QString name;
    std::function<std::optional<double>(const QString& target, QString* failure)> run;
};

// Each client's best time, the rounds taken in turn (one round of each, then the next, each round
// starting with the next client), so that what the machine does meanwhile weighs on all alike; nothing (with
// `failure` set) when a run failed or its file is not the source's.
std::optional<std::vector<double>> bestOfEach(const std::vector<Client>& clients, int rounds,
                                              const QString& source, const QString& target,
                                              QString* failure) {
    std::vector<double> fastest(clients.size(), 0);
    for (int round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < clients.size(); ++turn) {
            // Each round starts with another client: none always runs right after the same one.
            const size_t i = (turn + size_t(round)) % clients.size();
            const Client& client = clients[i];
            QFile::remove(target);
            ::sync(); // each from a disk with nothing left to write back
            const std::optional<double> seconds = client.run(target, failure);
            if (!seconds)
                return std::nullopt;
            if (!sameBytes(source, target)) {
                *failure = client.name + QStringLiteral(": the downloaded file differs from the source");
                return std::nullopt;
            }
            fastest[i] = round == 0 ? *seconds : std::min(fastest[i], *seconds);
            std::printf("  %s: %.2f s\n", qPrintable(client.name), *seconds);
            std::fflush(stdout);
        }
    }
    QFile::remove(target);
    return fastest;
}

Client ours(const QUrl& url, Totals& totals, RangeRules rules = {},
            const QString& name = QStringLiteral("ours")) {
    return {name, [url, rules, &totals](const QString& target, QString* failure) -> std::optional<double> {
                const Run run = measureDownloader(url, target, rules);
                totals.add(run);
                if (!run.failure.isEmpty()) {
                    *failure = run.failure;
                    return std::nullopt;
                }
                return run.seconds;
            }};
}

Client curl(const QUrl& url) {
    return {QStringLiteral("curl"), [url](const QString& target, QString* failure) {
                return measureTool(QStringLiteral("curl"),
                                   {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-o"), target,
                                    url.toString()},
                                   failure);
            }};
}

// aria2c with at most `connections` to the server, the file split as many ways.
Client aria2c(const QUrl& url, int connections) {
    return {QStringLiteral("aria2c -x%1").arg(connections),
            [url, connections](const QString& target, QString* failure) {
                const QFileInfo where(target);
                return measureTool(
                    QStringLiteral("aria2c"),
                    {QStringLiteral("-x%1").arg(connections), QStringLiteral("-s%1").arg(connections),
                     QStringLiteral("--quiet"), QStringLiteral("--file-allocation=none"),
                     QStringLiteral("--allow-overwrite=true"), QStringLiteral("--auto-file-renaming=false"),
                     QStringLiteral("-d"), where.absolutePath(), QStringLiteral("-o"), where.fileName(),
                     url.toString()},
                    failure);
            }};
}

// The downloader in a child process, killed once half of the file is on disk; then run again here.
// The bytes sent for both, against the file's size; nothing (with `failure` set) on a failure.
std::optional<double> killedAtHalf(QProcess& server, const QUrl& url, const QString& source,
                                   const QString& target, qint64 bytes, Totals& totals, QString* failure) {
    QFile::remove(target);
    sentSinceLastAsked(server);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--download"), url.toString(), target});
    const QString temporary = target + QStringLiteral(".tmp");
    for (;;) {
        const std::optional<ResumePoint> point = readResumePoint(temporary);
        const qint64 there = point && point->done ? point->done->covered() : QFileInfo(temporary).size();
        if (there >= bytes / 2 || child.state() == QProcess::NotRunning)
            break;
        QThread::msleep(2);
    }
    if (child.state() == QProcess::NotRunning) {
        *failure = QStringLiteral("the download to kill ended first");
        return std::nullopt;
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    const Run resumed = measureDownloader(url, target);
    totals.add(resumed);
    QThread::msleep(300); // the killed connections' last reports
    const qint64 sent = sentSinceLastAsked(server);
    if (!resumed.failure.isEmpty() || !sameBytes(source, target)) {
        *failure = QStringLiteral("the resumed download did not end whole: ") + resumed.failure;
        return std::nullopt;
    }
    QFile::remove(target);
    return double(sent) / double(bytes);
}

int downloadInChild(const QString& url, const QString& target) {
    Run run;
    QElapsedTimer clock;
    clock.start();
    double lastByte = -1;
    QCoro::waitFor(downloadOnce(QUrl(url), target, RangeRules{}, &run, &clock, &lastByte));
    return run.failure.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const auto option = [&parser](const char* name, const char* text, const char* value = nullptr,
                                  const char* fallback = nullptr) {
        parser.addOption(value ? QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(text),
                                                    QString::fromLatin1(value),
                                                    fallback ? QString::fromLatin1(fallback) : QString())
                               : QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(text)));
    };
    option("size-mb", "Size of the file in MB.", "N", "1000");
    option("folder", "Where the files go.", "DIR");
    option("rounds", "Runs of each client; the best counts.", "N", "3");
    option("per-connection-mbps", "The long line: each connection at most this fast (MB/s).", "X", "20");
    option("line-mbps", "The long line: all connections together at most this fast (MB/s).", "Y", "200");
    option("rtt-ms", "The long line: added to every answer (ms).", "Z", "40");
    option("no-ranges", "The server ignores Range.");
    option("url", "Download this address with the downloader alone.", "URL");
    const QByteArray programConnections = QByteArray::number(BuildSettings::fromBuild().downloadConnections);
    option("connections", "With --url: at most this many connections (the program's own setting by default).",
           "N", programConnections.constData());
    option("serve", "(internal) serve this file.", "FILE");
    option("sha256", "(internal) the served file's digest.", "HEX");
    option("download", "(internal) download an address to a file in this process.", "URL");
    parser.process(app);
    const auto value = [&parser](const char* name) { return parser.value(QString::fromLatin1(name)); };
    const auto isSet = [&parser](const char* name) { return parser.isSet(QString::fromLatin1(name)); };

    if (isSet("serve")) {
        // Without the options, no limits: their defaults are the long line's.
        const auto given = [&](const char* name) { return isSet(name) ? value(name).toDouble() : 0.0; };
        return quilvo::bench::serveFile(value("serve"), {given("per-connection-mbps"), given("line-mbps"),
                                                         int(given("rtt-ms")), !isSet("no-ranges"),
                                                         value("sha256").toLatin1()});
    }
    if (isSet("download"))
        return downloadInChild(value("download"), parser.positionalArguments().value(0));

    QTemporaryDir work(isSet("folder") ? QDir(value("folder")).filePath(QStringLiteral("bench-XXXXXX"))
                                       : QDir::tempPath() + QStringLiteral("/bench-download-XXXXXX"));
    const int rounds = std::max(1, value("rounds").toInt());
    const QString target = work.filePath(QStringLiteral("download.bin"));
    Totals totals;
    QString failure;

    if (isSet("url")) {
        std::optional<double> fastest;
        qint64 bytes = 0;
        for (int round = 0; round < rounds; ++round) {
            QFile::remove(target);
            RangeRules rules;
            rules.connections = std::max(1, value("connections").toInt());
            const Run run = measureDownloader(QUrl(value("url")), target, rules);
            totals.add(run);
            if (!run.failure.isEmpty())
                return giveUp(run.failure);
            bytes = QFileInfo(target).size();
            fastest = std::min(fastest.value_or(run.seconds), run.seconds);
            std::printf("  ours: %.2f s\n", run.seconds);
        }
        std::printf("%s: %.2f GB in %.2f s (%.1f MB/s), memory growth %.1f MiB, progress reports %d, longest "
                    "main-thread stop %.1f ms, last byte to file in place %.1f %% of the download\n",
                    qPrintable(value("url")), bytes / 1e9, *fastest, bytes / 1e6 / *fastest,
                    totals.mostMemoryMb, totals.mostReports, totals.worstBlockMs,
                    totals.worstVerifyShare * 100);
        return 0;
    }

    const qint64 bytes = value("size-mb").toLongLong() * 1'000'000;
    const QString source = work.filePath(QStringLiteral("source.bin"));
    std::printf("making a %.2f GB file…\n", bytes / 1e9);
    std::fflush(stdout);
    const std::optional<QByteArray> digest = makeFile(source, bytes);
    if (!digest)
        return giveUp(QStringLiteral("cannot write ") + source);
    QStringList common{QStringLiteral("--sha256"), QString::fromLatin1(*digest)};
    if (isSet("no-ranges"))
        common << QStringLiteral("--no-ranges");

    // The long line.
    QProcess longLine;
    const QUrl far =
        startServer(longLine, source,
                    common + QStringList{QStringLiteral("--per-connection-mbps"),
                                         value("per-connection-mbps"), QStringLiteral("--line-mbps"),
                                         value("line-mbps"), QStringLiteral("--rtt-ms"), value("rtt-ms")});
    if (far.isEmpty())
        return 1;
    std::printf("long line: %s MB/s a connection, %s MB/s in all, %s ms a round trip\n",
                qPrintable(value("per-connection-mbps")), qPrintable(value("line-mbps")),
                qPrintable(value("rtt-ms")));
    std::fflush(stdout);
    // The clients' best times, or the reason there are none (the servers end with their QProcess).
    const auto bestOf = [&](const std::vector<Client>& clients, int times) {
        const std::optional<std::vector<double>> seconds =
            bestOfEach(clients, times, source, target, &failure);
        if (!seconds)
            throw std::runtime_error(failure.toStdString());
        return *seconds;
    };
    try {
        const std::vector<double> farTimes =
            bestOf({ours(far, totals), curl(far), aria2c(far, 8), aria2c(far, 16)}, rounds);
        const double farOurs = farTimes[0];
        const double farCurl = farTimes[1];
        const double farAria = farTimes[2];
        const double farAria16 = farTimes[3];
        const std::optional<double> overWire =
            killedAtHalf(longLine, far, source, target, bytes, totals, &failure);
        longLine.kill();
        longLine.waitForFinished();
        if (!overWire)
            throw std::runtime_error(failure.toStdString());

        // The plain loopback: as it is, and limited to one stream.
        QProcess loopback;
        const QUrl near = startServer(loopback, source, common);
        if (near.isEmpty())
            return 1;
        std::printf("loopback\n");
        RangeRules oneStream;
        oneStream.connections = 1;
        const std::vector<double> nearTimes =
            bestOf({ours(near, totals), ours(near, totals, oneStream, QStringLiteral("ours, one stream")),
                    curl(near)},
                   3 * rounds);
        const double nearOurs = nearTimes[0];
        const double nearOne = nearTimes[1];
        const double nearCurl = nearTimes[2];
        loopback.kill();
        loopback.waitForFinished();

        const auto speed = [bytes](double seconds) { return bytes / 1e6 / seconds; };
        // What the clients reached of all the long line carries.
        const auto share = [&](double seconds) {
            return 100 * speed(seconds) / value("line-mbps").toDouble();
        };
        std::printf(
            "long line: ours %.0f MB/s (%.0f %% of the line), curl %.0f MB/s (%.0f %%), aria2c -x8 %.0f "
            "MB/s (%.0f %%), aria2c -x16 %.0f MB/s (%.0f %%); loopback: ours %.0f MB/s, one stream %.0f "
            "MB/s, curl %.0f MB/s\n",
            speed(farOurs), share(farOurs), speed(farCurl), share(farCurl), speed(farAria), share(farAria),
            speed(farAria16), share(farAria16), speed(nearOurs), speed(nearOne), speed(nearCurl));
        std::printf(
            "long line %.0f %% of the line, %.2f x aria2c -x16, %.2f x aria2c -x8, %.2f x curl; loopback "
            "%.2f x "
            "one stream; memory growth %.1f MiB, "
            "progress reports %d, longest main-thread stop %.1f ms (running %.1f ms of it), bytes over the "
            "wire "
            "killed at half "
            "%.4f x the file, last byte to file in place %.1f %% of the download\n",
            share(farOurs), farAria16 / farOurs, farAria / farOurs, farCurl / farOurs, nearOne / nearOurs,
            totals.mostMemoryMb, totals.mostReports, totals.worstBlockMs, totals.worstBlockBusyMs, *overWire,
            totals.worstVerifyShare * 100);
    } catch (const std::exception& error) {
        return giveUp(QString::fromStdString(error.what()));
    }
    return 0;
}
