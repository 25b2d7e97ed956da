// bench_startup: how much the program costs to start, against a bare Qt window of its size.
//
//   bench_startup [--runs N] [--platform offscreen|xcb|windows]
//
// Each run starts both programs (alternating) as fresh processes and measures, from process start:
// the first painted frame, and the resident memory once the program shows its home shell (the
// bare window: once it has painted). The program runs against the bundled demo service, signed in,
// with its settings in a temporary folder. The medians of both, and their ratios on the last line;
// before it, for reference, the first frame of the bare window drawing one line of text, and where
// the program's start-up time goes (the steps its host marks on the diagnostic output).

#include "child_run.h"
#include "core/json.h"
#include "demo_service.h"
#include "program_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quilvo;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return -1;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The steps of the program's start-up that its host marks, in order.
const QStringList startupSteps{QStringLiteral("application ready"), QStringLiteral("module loaded"),
                               QStringLiteral("window built")};

bool writeSettings(const QString& path, const QString& baseUrl) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    const Json settings{{"quilvo.quilvo_base_url", baseUrl.toStdString()},
                        {"quilvo.quilvo_cookie_value", demo::DemoService::sessionValue().toStdString()},
                        {"quilvo.quilvo_engine_skip", true}};
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(QByteArray::fromStdString(settings.dump())) > 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each program."), QStringLiteral("N"),
                      QStringLiteral("9")});
    parser.addOption({QStringLiteral("platform"), QStringLiteral("Qt platform plug-in for both."),
                      QStringLiteral("name"), QStringLiteral("offscreen")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    demo::DemoService service(0, QStringLiteral("bench"));
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("bench_startup: no temporary folder\n", stderr);
        return 1;
    }
    const test::UserSettingsKept userSettings{test::programSettingsFile(home.path())};
    if (!writeSettings(userSettings.path, service.baseUrl())) {
        std::fputs("bench_startup: cannot write the settings\n", stderr);
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), parser.value(QStringLiteral("platform")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("quilvo.host.debug=true;quilvo.shell.debug=true"));

    const int settleMs = 500;
    std::vector<double> bareFrame, bareMemory, textFrame, textMemory, appFrame, appMemory, bareReady;
    std::vector<std::vector<double>> appSteps(startupSteps.size());
    for (int run = 0; run < runs; ++run) {
        QString failure;
        const auto bare = bench::measureStartup(QStringLiteral(BARE_WINDOW_PROGRAM), {}, env, QString(),
                                                settleMs, 15000, &failure, {startupSteps.front()});
        const auto text =
            bench::measureStartup(QStringLiteral(BARE_WINDOW_PROGRAM), {QStringLiteral("--text")}, env,
                                  QString(), 0, 15000, &failure);
        const auto program =
            bench::measureStartup(QStringLiteral(QUILVO_PROGRAM), {}, env, QStringLiteral("stage home"),
                                  settleMs, 15000, &failure, startupSteps);
        if (!bare || !text || !program) {
            std::fprintf(stderr, "bench_startup: %s\n", qPrintable(failure));
            return 1;
        }
        bareFrame.push_back(bare->firstFrameMs);
        bareMemory.push_back(bare->residentMb);
        textFrame.push_back(text->firstFrameMs);
        textMemory.push_back(text->residentMb);
        appFrame.push_back(program->firstFrameMs);
        appMemory.push_back(program->residentMb);
        if (bare->marksMs.front() >= 0)
            bareReady.push_back(bare->marksMs.front());
        for (size_t step = 0; step < appSteps.size(); ++step)
            if (program->marksMs[step] >= 0)
                appSteps[step].push_back(program->marksMs[step]);
        std::printf(
            "run %d: bare window %.1f ms %.1f MiB, with a line of text %.1f ms, quilvo_desktop %.1f ms "
            "%.1f MiB\n",
            run + 1, bare->firstFrameMs, bare->residentMb, text->firstFrameMs, program->firstFrameMs,
            program->residentMb);
        std::fflush(stdout);
    }
    // For reference only: where the program's time goes, and what drawing any text at all adds to
    // the bare window.
    QString steps = QStringLiteral("quilvo_desktop's start-up, medians from process start:");
    for (qsizetype step = 0; step < startupSteps.size(); ++step)
        steps += QStringLiteral(" %1 %2 ms,")
                     .arg(startupSteps[step])
                     .arg(median(appSteps[size_t(step)]), 0, 'f', 1);
    std::printf("%s first frame %.1f ms (bare window: application ready %.1f ms, first frame %.1f ms)\n",
                qPrintable(steps), median(appFrame), median(bareReady), median(bareFrame));
    std::printf("bare window with a line of text: %.1f ms %.1f MiB, %.2f x and %.2f x the bare window; "
                "quilvo_desktop %.2f x and %.2f x it\n",
                median(textFrame), median(textMemory), median(textFrame) / median(bareFrame),
                median(textMemory) / median(bareMemory), median(appFrame) / median(textFrame),
                median(appMemory) / median(textMemory));
    const double frame = median(appFrame) / median(bareFrame);
    const double memory = median(appMemory) / median(bareMemory);
    std::printf("medians: bare window %.1f ms %.1f MiB, quilvo_desktop %.1f ms %.1f MiB\n", median(bareFrame),
                median(bareMemory), median(appFrame), median(appMemory));
    std::printf("first frame %.2f x the bare window, memory at the home shell %.2f x\n", frame, memory);
    return 0;
}
