// bench_first_picture: the UI thread's longest stop while a process makes its first poster (the
// videos list), in another process its first address preview (the create dialog), and in others
// while its first video preview page opens and plays, and while that page is closed as it plays;
// the video framework's plug-in registry built afresh each time, as on a first run, then the same
// with the registry already built. Goal: under 100 ms each.
//
//   bench_first_picture [--runs N]

#include "fake_service.h"
#include "heartbeat.h"
#include "qt_facilities/qt_video_player_factory.h"
#include "screens/create_video/address_preview_loader.h"
#include "screens/preview/video_preview_page.h"
#include "service/outside_fetch.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quilvo;
using namespace std::chrono_literals;

namespace {

QCoro::Task<> pause(std::chrono::milliseconds length) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(length);
    co_await &timer;
}

// The first preview page of this process over `window`, opened until it plays a while, then
// closed as it plays; the longest stop of the one or the other (`kind`), or -1.
QCoro::Task<double> playingPreview(QString kind, QString address, VideoPlayerFactory* players,
                                   QWidget* window) {
    double opening = -1;
    QPointer<VideoPreviewPage> page;
    {
        test::Heartbeat heartbeat;
        page = new VideoPreviewPage(players, address, QStringLiteral("Bench"), QString(), window);
        QElapsedTimer waited;
        waited.start();
        while (page && page->state() == VideoPreviewPage::State::starting && waited.elapsed() < 20'000)
            co_await pause(10ms);
        if (!page || page->state() != VideoPreviewPage::State::playing) {
            std::fprintf(stderr, "the preview does not play: %s\n",
                         page ? qPrintable(page->errorText()) : "gone");
            co_return -1.0;
        }
        co_await pause(300ms);
        opening = heartbeat.longestStopMs();
    }
    if (!page || page->state() != VideoPreviewPage::State::playing) {
        std::fprintf(stderr, "the preview ended before it was closed\n");
        co_return -1.0;
    }
    test::Heartbeat heartbeat;
    page->closePage();
    co_await pause(600ms); // past the player's deferred release
    co_return kind == QLatin1String("open-playing") ? opening : heartbeat.longestStopMs();
}

// One first picture in this process, with a window on screen; prints the longest stop in ms.
QCoro::Task<int> firstPicture(QString kind) {
    QFile file(QStringLiteral(QUILVO_DEMO_VIDEO));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no demo video at %s\n", QUILVO_DEMO_VIDEO);
        co_return 1;
    }
    const QByteArray video = file.readAll();
    test::FakeService site;
    site.on("GET", "/mau.mp4", test::FakeResponse::file(video));
    site.on("GET", "/anh.txt", test::FakeResponse::text(200, "x"));
    QWidget window;
    window.resize(1180, 760);
    window.show();
    // As in the program, the network has been used before: its own first use is not counted.
    // (Every awaited task is named first: GCC 12 mishandles temporaries inside a co_await.)
    const OutsideRequest warmRequest{QUrl(site.baseUrl() + QStringLiteral("/anh.txt")), 16, false, 5s, {}};
    QCoro::Task<OutsideStart> warming = fetchOutsideStart(warmRequest);
    const OutsideStart warm = co_await std::move(warming);
    if (!warm.answered) {
        std::fprintf(stderr, "the local site did not answer\n");
        co_return 1;
    }
    QtVideoPlayerFactory factory(QStringLiteral(QUILVO_VIDEO_PLAYER_PLUGIN));
    if (kind.endsWith(QLatin1String("-playing"))) {
        QCoro::Task<double> played =
            playingPreview(kind, site.baseUrl() + QStringLiteral("/mau.mp4"), &factory, &window);
        const double stop = co_await std::move(played);
        if (stop < 0)
            co_return 1;
        std::printf("%.1f\n", stop);
        co_return 0;
    }
    test::Heartbeat heartbeat;
    QImage picture;
    try {
        if (kind == QLatin1String("poster")) {
            QCoro::Task<QImage> frame = factory.firstFrame(video);
            picture = co_await std::move(frame);
        } else {
            const QString address = site.baseUrl() + QStringLiteral("/mau.mp4");
            QCoro::Task<PreviewOutcome> preview =
                loadPreview(PreviewKind::video, address, {160, 96}, 20s, &factory);
            const PreviewOutcome outcome = co_await std::move(preview);
            picture = outcome.picture;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "no picture: %s\n", failure.what());
        co_return 1;
    }
    if (picture.isNull()) {
        std::fprintf(stderr, "no picture\n");
        co_return 1;
    }
    std::printf("%.1f\n", heartbeat.longestStopMs());
    co_return 0;
}

// Runs this program for one first picture; the stop it reports, or -1.
double runChild(const QString& kind, const QString& registry) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GST_REGISTRY"), registry);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind});
    if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Headless unless told otherwise, as the other benchmarks: its children inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each case (default 5)."),
                       QStringLiteral("N"), QStringLiteral("5")});
    options.addOption({QStringLiteral("child"), QStringLiteral("(internal) make one first picture."),
                       QStringLiteral("KIND")});
    options.process(app);
    if (options.isSet(QStringLiteral("child"))) {
        int status = 1;
        QTimer::singleShot(0, [&] {
            QCoro::connect(firstPicture(options.value(QStringLiteral("child"))), &app, [&](int result) {
                status = result;
                app.quit();
            });
        });
        app.exec();
        return status;
    }
    const int runs = std::max(1, options.value(QStringLiteral("runs")).toInt());
    QTemporaryDir folder;
    const QString warm = folder.filePath(QStringLiteral("warm.bin"));
    runChild(QStringLiteral("poster"), warm); // builds the registry the warm runs find
    double worst = 0;
    for (const char* kind : {"poster", "preview", "open-playing", "close-playing"}) {
        std::vector<double> cold;
        std::vector<double> built;
        for (int run = 0; run < runs; ++run) {
            cold.push_back(runChild(QLatin1String(kind),
                                    folder.filePath(QStringLiteral("cold-%1-%2.bin").arg(kind).arg(run))));
            built.push_back(runChild(QLatin1String(kind), warm));
        }
        if (*std::min_element(cold.begin(), cold.end()) < 0 ||
            *std::min_element(built.begin(), built.end()) < 0)
            return 1;
        std::printf("first %s: longest UI-thread stop, median of %d: %.1f ms with the registry built afresh, "
                    "%.1f ms with it built before\n",
                    kind, runs, median(cold), median(built));
        worst = std::max({worst, median(cold), median(built)});
    }
    std::printf("first poster, first preview, opening and closing a playing video: longest UI-thread stop "
                "%.1f ms (goal: under 100 ms)\n",
                worst);
    return 0;
}
