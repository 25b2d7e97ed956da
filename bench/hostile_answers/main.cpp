// bench_hostile_answers: what the largest answers a hostile service can send cost the program.
//
//   bench_hostile_answers
//
// Every case runs in a child process of its own (this program with --case N --service URL), so that
// only the program's own memory is counted: this process serves the case's answer from a fake
// service on a thread of its own, the child opens the screen against it, the screen settles
// (content or error), its scroll area is moved to the end and back, and the child reports its peak
// resident memory (VmHWM) and the longest stop of its UI thread (a 5 ms heartbeat). The preview
// case plays an endless answer that is not a video for five seconds. A reference case (a normal
// models answer) is measured in the same run. Goals: under 300 MB and under 1000 ms each.

#include "fault_drill.h"
#include "heartbeat.h"
#include "monitor_fixture.h"
#include "screens/videos/videos_tab.h"
#include "service_thread.h"
#include "test_session.h"
#include "video_player/qt_video_frames.h"
#include "video_player/qt_video_player.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <functional>

using namespace quilvo;
using namespace quilvo::test;

namespace {

QByteArray repeated(const QByteArray& piece, int count, const char* separator = ",") {
    QByteArray out;
    out.reserve((piece.size() + 1) * count);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += separator;
        out += piece;
    }
    return out;
}

QByteArray text(qsizetype bytes, char letter = 'x') {
    return '"' + QByteArray(bytes, letter) + '"';
}

struct Case {
    const char* name;
    Screen screen;
    QByteArray path;
    std::function<QByteArray()> body; // none: the preview case
    bool posters = false;             // the videos list with its posters made from a real video
};

const QList<Case> cases{
    {"models: a normal answer (reference)", Screen::models, "/api/models",
     [] { return answerSeed("models.json"); }},
    {"models: 10,000 models (1 MB)", Screen::models, "/api/models",
     [] {
         return '[' +
                repeated(
                    R"({"id":7,"title":"Nhảy hiện đại","desc":"Mô tả","cost":12,"active":true,"cats":["a","b"]})",
                    10'000) +
                ']';
     }},
    {"models: 10 with 1 MB title and text", Screen::models, "/api/models",
     [] {
         return '[' + repeated("{\"title\":" + text(1 << 20) + ",\"desc\":" + text(1 << 20) + '}', 10) + ']';
     }},
    {"models: one 30 MB title", Screen::models, "/api/models",
     [] { return "[{\"title\":" + text(30 << 20) + "}]"; }},
    {"models: 499,999 empty models", Screen::models, "/api/models",
     [] { return '[' + repeated("{}", 499'999) + ']'; }},
    {"pricing: 100,000 packs and tiers", Screen::pricing, "/api/pricing",
     [] {
         return R"({"packs":[)" + repeated(R"({"credits":100,"vnd":100000})", 100'000) + R"(],"tiers":[)" +
                repeated(R"({"min":500,"gb":10})", 100'000) + "]}";
     }},
    {"pricing: 10 packs with 1 MB texts", Screen::pricing, "/api/pricing",
     [] { return R"({"packs":[)" + repeated("{\"credits\":" + text(1 << 20, '9') + '}', 10) + "]}"; }},
    {"API keys: a 30 MB answer", Screen::apiKeys, "/api/dev/v1/keys",
     [] { return R"({"keys":[)" + repeated("{\"id\":\"k\",\"name\":" + text(300) + '}', 100'000) + "]}"; }},
    {"videos: a 30 MB answer", Screen::videos, "/api/jobs",
     [] {
         return '[' + repeated(R"({"id":"j","status":"done","modelTitle":)" + text(280) + '}', 100'000) + ']';
     }},
    {"videos: 100,000 jobs with posters", Screen::videos, "/api/jobs",
     [] {
         QByteArray out = "[";
         for (int id = 0; id < 100'000; ++id)
             out += QByteArray(id > 0 ? "," : "") + R"({"id":")" + QByteArray::number(id) +
                    R"(","status":"done","modelTitle":)" + text(280) + '}';
         return out + ']';
     },
     true},
    {"account: a 30 MB name", Screen::account, "/api/me", [] { return "{\"name\":" + text(30 << 20) + '}'; }},
    {"preview: an endless answer, not a video", Screen::models, "/v/endless", {}},
};

qint64 peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The case's answer, served by this process.
void serve(FakeService& service, const Case& which) {
    if (which.posters) {
        QFile clip(QStringLiteral(QUILVO_DEMO_VIDEO));
        const QByteArray video = clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
        service.otherwise([video](const RecordedRequest& request) {
            return request.path().startsWith("/v/") ? FakeResponse::file(video) : FakeResponse::text(404, "");
        });
    }
    if (which.body) {
        service.on("GET", which.path, FakeResponse::json(200, which.body()));
        return;
    }
    FakeResponse endless;
    endless.endless = true;
    endless.headers = {{"Content-Type", "video/mp4"}};
    service.on("GET", which.path, endless);
}

int runCase(const Case& which, const QString& serviceUrl) {
    MonitorFixture fx;
    FakeLauncher launcher;
    launcher.allowed = false; // a machine that cannot open any address
    bool settled = false;
    Heartbeat heartbeat;
    if (which.posters) {
        // The list as the program shows it, its posters made by the player plug-in's decoder.
        QtVideoFrames frames;
        PlatformServices platform;
        platform.videoFrames = &frames;
        QWidget window;
        window.resize(1180, 760);
        auto* tab = new VideosTab(
            sessionFor(fx.monitor, shortTimings(), serviceUrl, QStringLiteral("tok.en")), platform, &window);
        tab->resize(window.size());
        window.show();
        settled = QTest::qWaitFor([&] { return tab->view() == LoadView::shown; }, 60'000);
        QTest::qWait(2000); // the posters of the first screen
        // Down through the list in screens and back: posters for each screen where it stops.
        QScrollBar* bar = tab->list()->verticalScrollBar();
        for (int step = 0; step <= 20; ++step) {
            bar->setValue(bar->maximum() * step / 20);
            QTest::qWait(300);
        }
        bar->setValue(0);
        QTest::qWait(1000);
    } else if (!which.body) {
        QtVideoPlayer player{QUrl(serviceUrl + QString::fromLatin1(which.path)),
                             RequestHeaders{{"Cookie", "quilvo_auth=x"}}};
        auto waiting = player.initialise();
        QTest::qWait(5000);
        settled = true; // nothing to settle: five seconds of the answer flowing
    } else {
        ScreenUnderTest screen = openScreen(which.screen, fx, &launcher, shortTimings(), serviceUrl);
        settled = QTest::qWaitFor([&] { return screen.failed() || screen.shown(); }, 60'000);
        QTest::qWait(200);
        // Down to the end and back: whatever the list makes on the way is counted too.
        for (QScrollArea* area : screen.widget->findChildren<QScrollArea*>()) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QTest::qWait(200);
            area->verticalScrollBar()->setValue(0);
            QTest::qWait(200);
        }
    }
    const qint64 stop = heartbeat.longestGapMs();
    std::printf("RESULT %lld %lld %d\n", peakResidentKb(), static_cast<long long>(stop), settled ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("Run one case (a child)."),
                                        QStringLiteral("N"));
    parser.addOption(caseOption);
    const QCommandLineOption serviceOption(QStringLiteral("service"),
                                           QStringLiteral("The service (a child)."), QStringLiteral("URL"));
    parser.addOption(serviceOption);
    parser.process(app);
    if (parser.isSet(caseOption))
        return runCase(cases.value(parser.value(caseOption).toInt()), parser.value(serviceOption));

    ServiceThread server;

    int over = 0;
    double reference = 0;
    for (int index = 0; index < cases.size(); ++index) {
        serve(server.service(), cases[index]);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--case"), QString::number(index), QStringLiteral("--service"),
                     server.service().baseUrl()});
        child.waitForFinished(180'000);
        QList<QByteArray> figures;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("RESULT "))
                figures = line.split(' ');
        if (figures.size() != 4) {
            std::printf("%-42s did not finish\n", cases[index].name);
            ++over;
            continue;
        }
        const double mb = figures[1].toDouble() / 1024.0;
        const qint64 stop = figures[2].toLongLong();
        if (index == 0)
            reference = mb;
        const bool bad = mb >= 300 || stop >= 1000 || figures[3] != "1";
        over += bad ? 1 : 0;
        std::printf("%-42s peak %6.1f MB (%.2fx the reference)  longest UI-thread stop %5lld ms%s%s\n",
                    cases[index].name, mb, reference > 0 ? mb / reference : 0.0, static_cast<long long>(stop),
                    figures[3] == "1" ? "" : "  (never settled)", bad ? "  OVER" : "");
        std::fflush(stdout);
    }
    std::printf("hostile answers: %d of %lld cases over 300 MB or 1000 ms\n", over,
                static_cast<long long>(cases.size()));
    return 0;
}
