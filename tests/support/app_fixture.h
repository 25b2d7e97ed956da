#pragma once

#include "fake_service.h"
#include "shell/app_context.h"
#include "test_context.h"

#include <QTemporaryDir>

namespace quilvo::test {

// A program context pointed at a fake service that refuses every ping, so a monitor marked
// offline stays offline until a test says otherwise. Probes are rare, exchanges short, and
// messages vanish quickly.
struct AppFixture {
    explicit AppFixture(PlatformServices platform = {})
        : context(platform, timings(), BuildSettings{}, settingsFor(service, dir), dir.path()) {}

    FakeService service;
    QTemporaryDir dir;
    AppContext context;

private:
    static Timings timings() {
        using namespace std::chrono_literals;
        Timings t;
        t.ping = 300ms;
        t.probePeriod = 60s;
        t.messageBar = 200ms;
        t.splashMinimum = 50ms;
        return t;
    }
    static QString settingsFor(FakeService& service, const QTemporaryDir& dir) {
        service.on("GET", "/api/ping", FakeResponse::json(503, "{}"));
        return writeSettingsFile(dir, service.baseUrl());
    }
};

} // namespace quilvo::test
