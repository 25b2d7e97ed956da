#pragma once

// The tests' fake service is the scripted HTTP server the demo service is built on.
#include "scripted_http_server.h"

#include <QMetaType>

namespace quilvo::test {

using FakeService = http::ScriptedServer;
using FakeResponse = http::ScriptedResponse;
using RecordedRequest = http::RecordedRequest;
using http::gzipped;

} // namespace quilvo::test

// Data-driven tests carry scripted answers in their tables.
