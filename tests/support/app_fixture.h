#pragma once

#include "fake_service.h"
#include "shell/app_context.h"
#include "test_context.h"

#include <QTemporaryDir>

namespace quilvo::test {

// A program context pointed at a fake service that refuses every ping, so a monitor marked
// offline stays offline until a test says otherwise; with the tests' short timings.
struct AppFixture {
    explicit AppFixture(PlatformServices platform = {})
        : context(platform, shortTimings(), BuildSettings{}, settingsFor(service, dir), dir.path()) {}

    FakeService service;
    QTemporaryDir dir;
    AppContext context;

private:
    static QString settingsFor(FakeService& service, const QTemporaryDir& dir) {
        service.on("GET", "/api/ping", FakeResponse::json(503, "{}"));
        return writeSettingsFile(dir, service.baseUrl());
    }
};

} // namespace quilvo::test
