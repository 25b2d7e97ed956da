// A child process for the downloader tests: the program's own start-up handling of signals, then
// one download; what happened goes to standard output.
//
//   download_child <address> <target file> [<connections> <minimum bytes> <piece bytes> [alone]]
//
// With "alone", the ramp keeps the download on one connection (any pace counts as a fast one);
// otherwise every connection starts at once.
// Exit code 0: the file is in place; 1: the download failed, with its message printed.

#include "core/file_size_signal.h"
#include "engine/file_downloader.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

using namespace quilvo;

namespace {

QCoro::Task<int> downloadOnce(QUrl address, QString target, RangeRules rules) {
    try {
        // Named before the wait: GCC 12 cannot build a braced list inside a co_await.
        DownloadTarget file{.url = std::move(address),
                            .path = std::move(target),
                            .label = QStringLiteral("Mô hình"),
                            .expectedMb = 1};
        co_await FileDownloader(Timings{}.engineDownloadHeaders, Timings{}.engineDownloadStall, rules)
            .download(std::move(file));
        std::printf("done\n");
        co_return 0;
    } catch (const std::exception& failure) {
        std::printf("failed: %s\n", failure.what());
        co_return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 6 && argc != 7)
        return 2;
    RangeRules rules;
    if (argc >= 6) {
        rules.connections = std::atoi(argv[3]);
        rules.minimumBytes = std::atoll(argv[4]);
        rules.pieceBytes = std::atoll(argv[5]);
        rules.rampWindow = Millis(0); // every connection at once, as the tests' own rules
    }
    if (argc == 7) {
        if (std::strcmp(argv[6], "alone") != 0)
            return 2;
        rules.rampWindow = Millis(50);
        rules.fastStream = 1;
    }
    ignoreFileSizeSignal(); // as the program does when it starts
    const int result =
        QCoro::waitFor(downloadOnce(QUrl(QString::fromUtf8(argv[1])), QString::fromUtf8(argv[2]), rules));
    std::fflush(stdout);
    return result;
}
