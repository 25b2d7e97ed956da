// bench_service_faults: how long the UI thread stops while the screens cope with a faulty service.
//
//   bench_service_faults [--runs N]
//
// For each of the fault drill's eleven faults, opens each screen that loads from the service
// (models, pricing, videos, account, API keys) against a fake service on a thread of its own that
// answers with that fault, waits until the screen shows its error (or its content, for an answer
// that is merely malformed text), and keeps the longest stop of the UI thread, watched by a 5 ms
// heartbeat. Prints the worst stop per fault over every screen and run; goal: 100 ms or less each.

#include "fault_drill.h"
#include "heartbeat.h"
#include "monitor_fixture.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTest>
#include <cstdio>

using namespace quilvo;
using namespace quilvo::test;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of every case."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    FakeService elsewhere;
    elsewhere.otherwise([](const RecordedRequest&) { return FakeResponse::json(200, "{}"); });
    FakeLauncher launcher;
    launcher.allowed = false; // a machine that cannot open any address
    qint64 worst = 0;
    int over = 0;
    for (const auto& [faultName, fault] : allFaults) {
        qint64 longest = 0;
        const char* longestScreen = "";
        for (int run = 0; run < runs; ++run) {
            for (const ScreenRoute& route : loadingScreens) {
                MonitorFixture fx(MonitorFixture::ServiceOn::ownThread);
                fx.service.on(
                    "GET", route.path,
                    faultyResponse(fault, route.path, answerSeed(route.seedFile), elsewhere.baseUrl()));
                // Settle what building the fixture and its answer left behind before watching.
                QTest::qWait(20);
                Heartbeat heartbeat;
                ScreenUnderTest screen = openScreen(route.screen, fx, &launcher, shortTimings());
                const bool ended = QTest::qWaitFor([&] { return screen.failed() || screen.shown(); }, 10000);
                const qint64 gap = heartbeat.longestGapMs();
                screen.window.reset();
                if (!ended)
                    std::printf("  %s, %s: the screen never settled\n", faultName, route.name);
                if (gap > longest) {
                    longest = gap;
                    longestScreen = route.name;
                }
            }
        }
        worst = std::max(worst, longest);
        over += longest > 100 ? 1 : 0;
        std::printf("%-28s longest UI-thread stop %4lld ms (%s)\n", faultName,
                    static_cast<long long>(longest), longestScreen);
        std::fflush(stdout);
    }
    std::printf("service faults: worst UI-thread stop %lld ms over %lld faults x %lld screens x %d runs; "
                "%d of them over the 100 ms goal\n",
                static_cast<long long>(worst), static_cast<long long>(allFaults.size()),
                static_cast<long long>(loadingScreens.size()), runs, over);
    return 0;
}
