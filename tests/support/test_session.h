#pragma once

#include "service/connectivity_monitor.h"
#include "service/session.h"
#include "service/settings_store.h"
#include "test_context.h"

#include <QTemporaryDir>
#include <optional>

namespace quilvo::test {

// A session over the test's monitor, kept until the monitor goes: the screens made with it, which
// go with their test, never outlive it.
inline Session& sessionFor(ConnectivityMonitor& monitor, const Timings& timings, const QString& baseUrl,
                           std::optional<QString> cookie) {
    return *new Session(monitor, timings, baseUrl, std::move(cookie), &monitor);
}

// A session with a settings file and a connectivity monitor of its own, for a screen tested
// without the rest of the program. Made before the screen, it goes after it.
struct OwnSession {
    OwnSession(const QString& baseUrl, std::optional<QString> cookie, const Timings& timings = shortTimings())
        : settings(writeSettingsFile(dir, baseUrl), QString())
        , monitor(settings, timings, nullptr)
        , session(monitor, timings, baseUrl, std::move(cookie)) {}

    QTemporaryDir dir;
    SettingsStore settings;
    ConnectivityMonitor monitor;
    Session session;
};

} // namespace quilvo::test
