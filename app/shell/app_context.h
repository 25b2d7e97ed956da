#pragma once

#include "core/build_settings.h"
#include "core/timings.h"
#include "engine/engine_location.h"
#include "platform/platform_services.h"
#include "service/connectivity_monitor.h"
#include "service/settings_store.h"

namespace quilvo {

// What the whole program shares, created once by the entry point (tests build their own):
// the settings, the one connectivity monitor, the platform services, the time limits, the
// build settings and the engine location. Screens receive it from their parent; nothing else is global.
class AppContext {
public:
    AppContext(PlatformServices platform, Timings timings, BuildSettings build, QString settingsFilePath,
               QString programFolder)
        : platform(platform)
        , timings(timings)
        , build(std::move(build))
        , settings(std::move(settingsFilePath), this->build.defaultBaseUrl)
        , monitor(settings, timings, platform.feedbackSignal)
        , engine(std::move(programFolder)) {}

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const PlatformServices platform;
    const Timings timings;
    const BuildSettings build;
    SettingsStore settings;
    ConnectivityMonitor monitor;
    EngineLocation engine;
};

} // namespace quilvo
