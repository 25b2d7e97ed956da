#pragma once

#include "fake_service.h"
#include "service/connectivity_monitor.h"
#include "service/settings_store.h"
#include "test_context.h"

#include <QTemporaryDir>
#include <QTest>

namespace quilvo::test {

// The one connectivity monitor of a test, over a settings file that points at a fake service
// refusing every ping, with the tests' short timings. It goes once the probes still in flight
// have ended against the live service.
struct MonitorFixture {
    MonitorFixture() { service.on("GET", "/api/ping", FakeResponse::json(503, "{}")); }
    ~MonitorFixture() {
        if (!QTest::qWaitFor([this] { return service.openConnections() == 0; }, 5000))
            qWarning("a connection to the fake service is still open");
    }

    FakeService service;
    QTemporaryDir dir;
    SettingsStore settings{writeSettingsFile(dir, service.baseUrl()), QString()};
    ConnectivityMonitor monitor{settings, shortTimings(), nullptr};
};

} // namespace quilvo::test
