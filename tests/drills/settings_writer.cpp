// A child process for the settings drill: saves a new session value into the settings file over
// and over, as fast as the store writes, until it is killed.
//
//   settings_writer <settings file>

#include "service/settings_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

using namespace quilvo;

namespace {

QCoro::Task<> writeForever(SettingsStore& store) {
    for (qint64 i = 1;; ++i) {
        co_await store.saveCookie(QStringLiteral("v%1.x.y").arg(i));
        if (i == 1) {
            std::printf("writing\n"); // the parent starts its clock here
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SettingsStore store(QString::fromLocal8Bit(argv[1]), QStringLiteral("https://quilvo.vn"));
    QCoro::waitFor(writeForever(store));
    return 0;
}
