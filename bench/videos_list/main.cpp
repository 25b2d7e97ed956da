// bench_videos_list: the videos list with 10,000 jobs, on the main thread.
//
//   bench_videos_list [--jobs N] [--runs N]
//
// Measures the main thread's share of one refresh tick (updating the list model in place with 1 %
// of the jobs changed, and the repaint that follows; the answer is parsed and read on a worker
// thread, timed apart) against parsing the same answer with the JSON library alone; one search
// keystroke over every row; and the resident memory the shown list takes over an empty tab. Then
// the same tick and keystroke with the rows on screen showing posters.

#include "core/json.h"
#include "fake_service.h"
#include "mp4_boxes.h"
#include "platform/platform_services.h"
#include "platform/video_frames.h"
#include "screens/videos/job_list_model.h"
#include "screens/videos/poster_loader.h"
#include "screens/videos/videos_tab.h"
#include "service/connectivity_monitor.h"
#include "service/session.h"
#include "service/settings_store.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quilvo;

namespace {

QByteArray jobsAnswer(int count, int changedEvery, int generation) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const bool changed = changedEvery > 0 && i % changedEvery == 0;
        list.push_back(
            {{"id", 100000 + i},
             {"status", i % 50 == 0 ? (changed && generation % 2 ? "done" : "processing") : "done"},
             {"statusLabel", "Hoàn tất"},
             {"modelTitle", "Nhảy theo video — mẫu " + std::to_string(i % 37)},
             {"createdAt",
              "2026-12-0" + std::to_string(1 + i % 9) + "T10:2" + std::to_string(i % 10) + ":00Z"}});
    }
    return QByteArray::fromStdString(list.dump());
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                           .match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A video start with its index first, as the service's videos are.
const QByteArray videoStart =
    test::mp4Box("ftyp", 24) + test::mp4Box("moov", 4000) + test::mp4Box("mdat", 60000);

// Frames as a decoder gives them, at once: what the list does with posters is measured, not the
// decoder (which runs on its own threads).
class InstantFrames : public VideoFrames {
public:
    QCoro::Task<QImage> firstFrame(QByteArray) override {
        // A picture, not one colour all over (which is no poster).
        QImage frame(720, 1280, QImage::Format_RGB32);
        frame.fill(QColor(40, 90, 160));
        for (int y = 600; y < 680; ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixelColor(x, y, Qt::white);
        co_return frame;
    }
};

struct Figures {
    double parse = 0, decode = 0, tick = 0, key = 0;
};

// Ticks with 1 % of the jobs changed each time, and a search keystroke after each.
Figures measure(VideosTab* tab, int count, int runs) {
    std::vector<double> parseMs, decodeMs, tickMs, keyMs;
    for (int run = 0; run < runs; ++run) {
        const QByteArray answer = jobsAnswer(count, 100, run + 1);
        QElapsedTimer clock;
        clock.start();
        const auto parsed = parseJson(answer);
        parseMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        std::vector<JobRecord> jobs = readJobs(*parseJson(answer)); // the worker thread's part
        decodeMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        tab->jobs()->replace(std::move(jobs));
        tab->list()->viewport()->repaint();
        tickMs.push_back(double(clock.nsecsElapsed()) / 1e6);

        const QString query = run % 2 ? QStringLiteral("mẫu 1") : QStringLiteral("mẫu 2");
        clock.restart();
        tab->setSearchText(query);
        tab->list()->viewport()->repaint();
        keyMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        tab->setSearchText(QString());
        settle();
    }
    return {median(parseMs), median(decodeMs), median(tickMs), median(keyMs)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("jobs"), QStringLiteral("Jobs in the list."), QStringLiteral("N"),
                      QStringLiteral("10000")});
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("Repetitions."), QStringLiteral("N"), QStringLiteral("15")});
    parser.process(app);
    const int count = parser.value(QStringLiteral("jobs")).toInt();
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    test::FakeService service;
    service.setRecording(false);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")), service.baseUrl());
    Timings timings;
    timings.videosRefresh = std::chrono::hours(1); // ticks are driven by hand here
    ConnectivityMonitor monitor(settings, timings, nullptr);
    Session session(monitor, timings, service.baseUrl(), QStringLiteral("c"));

    // Memory: the tab with an empty list, then with the whole list shown.
    service.on("GET", "/api/jobs", test::FakeResponse::json(200, "[]"));
    QWidget window;
    window.resize(1180, 760);
    window.show();
    auto* empty = new VideosTab(session, PlatformServices{}, &window);
    empty->resize(1050, 700);
    empty->show();
    while (empty->view() != LoadView::empty)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    const double emptyMb = residentMb();
    delete empty;

    const QByteArray first = jobsAnswer(count, 0, 0);
    service.on("GET", "/api/jobs", test::FakeResponse::json(200, first));
    auto* tab = new VideosTab(session, PlatformServices{}, &window);
    tab->resize(1050, 700);
    tab->show();
    while (tab->view() != LoadView::shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    const double listMb = residentMb();

    // One tick's main-thread work, with 1 % of the jobs changed each time.
    const Figures plain = measure(tab, count, runs);
    delete tab;

    // The same with posters on the rows on screen, made and painted.
    InstantFrames frames;
    PlatformServices withPosters;
    withPosters.videoFrames = &frames;
    service.on("GET", "/api/jobs", test::FakeResponse::json(200, first));
    service.otherwise([](const test::RecordedRequest&) { return test::FakeResponse::file(videoStart); });
    auto* postered = new VideosTab(session, withPosters, &window);
    postered->resize(1050, 700);
    postered->show();
    while (postered->view() != LoadView::shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QString firstId = QStringLiteral("100001"); // finished (every 50th is not)
    while (postered->posters()->poster(firstId).isNull() || postered->posters()->running() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    const int made = postered->posters()->made();
    const Figures posters = measure(postered, count, runs);

    std::printf(
        "%d jobs, %d runs: parse alone %.1f ms; worker thread (parse and read) %.1f ms; main thread %.1f ms; "
        "keystroke %.1f ms; memory %.1f -> %.1f MiB; with %d posters on screen: main thread %.1f ms, "
        "keystroke %.1f ms\n",
        count, runs, plain.parse, plain.decode, plain.tick, plain.key, emptyMb, listMb, made, posters.tick,
        posters.key);
    std::printf(
        "tick on the main thread %.1f ms (%.2f x parsing alone), keystroke %.1f ms, memory growth %.1f "
        "MiB; with posters: tick %.1f ms, keystroke %.1f ms\n",
        plain.tick, plain.tick / plain.parse, plain.key, listMb - emptyMb, posters.tick, posters.key);
    return 0;
}
