#pragma once

#include "fake_service.h"
#include "service/connectivity_monitor.h"
#include "service/settings_store.h"
#include "service_thread.h"
#include "test_context.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace quilvo::test {

// The one connectivity monitor of a test, over a settings file that points at a fake service
// refusing every ping, with the tests' short timings. The service runs on the test's thread, or on
// one of its own where the test watches its thread for stops. The fixture goes once the probes
// still in flight have ended against the live service.
struct MonitorFixture {
    enum class ServiceOn { testThread, ownThread };

    explicit MonitorFixture(ServiceOn where = ServiceOn::testThread)
        : m_thread(where == ServiceOn::ownThread ? std::make_unique<ServiceThread>() : nullptr)
        , m_local(m_thread ? nullptr : std::make_unique<FakeService>())
        , service(m_thread ? m_thread->service() : *m_local) {
        service.on("GET", "/api/ping", FakeResponse::json(503, "{}"));
    }
    ~MonitorFixture() {
        if (!QTest::qWaitFor([this] { return service.openConnections() == 0; }, 5000))
            qWarning("a connection to the fake service is still open");
    }

private:
    std::unique_ptr<ServiceThread> m_thread;
    std::unique_ptr<FakeService> m_local;

public:
    FakeService& service;
    QTemporaryDir dir;
    SettingsStore settings{writeSettingsFile(dir, service.baseUrl()), QString()};
    ConnectivityMonitor monitor{settings, shortTimings(), nullptr};
};

} // namespace quilvo::test
