#pragma once

#include "core/build_settings.h"
#include "core/timings.h"
#include "core/tls_preparation.h"
#include "engine/engine_location.h"
#include "platform/platform_services.h"
#include "service/connectivity_monitor.h"
#include "service/poster_cache.h"
#include "service/settings_store.h"

#include <memory>

namespace quilvo {

// What the whole program shares, created once by the entry point (tests build their own): the
// settings, the one connectivity monitor, the platform services, the time limits, the build
// settings, the engine location and the posters' disk cache. The shell hands the screens what they
// need of it; the service as the signed-in user sees it travels apart, as the gate's Session.
// Nothing else is global.
class AppContext {
public:
    // `posterFolder`: where videos' posters are kept between runs; empty: nowhere.
    AppContext(PlatformServices platform, Timings timings, BuildSettings build, QString settingsFilePath,
               QString programFolder, const QString& posterFolder = {})
        : tlsReady(prepareTls())
        , platform(platform)
        , timings(timings)
        , build(std::move(build))
        , settings(std::move(settingsFilePath), this->build.defaultBaseUrl)
        , monitor(settings, timings, platform.feedbackSignal)
        , engine(std::move(programFolder))
        , posters(posterFolder.isEmpty() ? nullptr : std::make_shared<PosterCache>(posterFolder)) {}

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The TLS backend, made ready off the window's thread from the start (see prepareTls).
    const QFuture<void> tlsReady;
    const PlatformServices platform;
    const Timings timings;
    const BuildSettings build;
    SettingsStore settings;
    ConnectivityMonitor monitor;
    EngineLocation engine;
    // Shared with the poster jobs on the thread pool, which may still write when the window goes.
    const std::shared_ptr<PosterCache> posters; // none: posters are made again in every run
};

} // namespace quilvo
