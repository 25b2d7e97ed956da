#pragma once

#include "fake_platform.h"
#include "fake_service.h"
#include "monitor_fixture.h"
#include "screen_window.h"

#include <QByteArray>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

namespace quilvo::test {

// Everything a service or a network can do to an answer.
enum class Fault {
    serverError, // a 500 with the service's own text: `serverErrorText`
    notHttp,
    resetMidBody,
    stall,
    endlessHeaders,
    garbage,
    invalidUtf8,
    overLimit,
    compressedOverLimit,
    deepNesting,
    redirectLoop,
    redirectElsewhere
};

extern const QList<std::pair<const char*, Fault>> allFaults;
extern const QString serverErrorText;

// The answer `good` (for `path`) spoilt by `fault`; `elsewhere` is the origin a redirect leads to.
FakeResponse faultyResponse(Fault fault, const QByteArray& path, const QByteArray& good,
                            const QString& elsewhere);

enum class Screen { models, pricing, videos, account, apiKeys };

// A screen that loads from the service, with the path it loads and a good answer for it.
struct ScreenRoute {
    const char* name;
    Screen screen;
    QByteArray path;
    const char* seedFile;
};

extern const QList<ScreenRoute> loadingScreens;

// A good answer for a screen: the fuzzers' seed of the same name.
QByteArray answerSeed(const char* seedFile);

// One screen as a drill sees it: how it tells a failed load and a shown one, and how it reloads.
struct ScreenUnderTest {
    std::unique_ptr<ScreenWindow> window; // the screen goes with it
    QWidget* widget = nullptr;
    std::function<bool()> failed;
    std::function<bool()> shown;
    std::function<void()> reload;
};

// The screen opened against the fixture's service (or `baseUrl`, when given) with a session, in a
// window of the program's size.
ScreenUnderTest openScreen(Screen screen, MonitorFixture& fx, UrlLauncher* launcher, const Timings& timings,
                           const QString& baseUrl = {});

// Every text the screen shows: its labels, wrapped texts and list rows.
QStringList shownTexts(QWidget* screen);
bool shows(QWidget* screen, const QString& text);

// The screen's own "Thử lại" button, when one is on show.
QPushButton* retryButton(QWidget* screen);

} // namespace quilvo::test
