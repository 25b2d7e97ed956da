// A child process for the downloader tests: the program's own start-up handling of signals, then
// one download; what happened goes to standard output.
//
//   download_child <address> <target file>
//
// Exit code 0: the file is in place; 1: the download failed, with its message printed.

#include "core/file_size_signal.h"
#include "engine/file_downloader.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <exception>

using namespace quilvo;

namespace {

QCoro::Task<int> downloadOnce(QUrl address, QString target) {
    try {
        co_await FileDownloader().download(std::move(address), std::move(target), QStringLiteral("Mô hình"),
                                           1, {});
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
    if (argc != 3)
        return 2;
    ignoreFileSizeSignal(); // as the program does when it starts
    const int result =
        QCoro::waitFor(downloadOnce(QUrl(QString::fromUtf8(argv[1])), QString::fromUtf8(argv[2])));
    std::fflush(stdout);
    return result;
}
