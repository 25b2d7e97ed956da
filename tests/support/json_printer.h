#pragma once

// How QCOMPARE prints a JSON value that differs: its text. Without it the search for a printer
// takes any conversion the JSON type offers (on Windows, to a type Qt declares a printer for and
// never defines).

#include "core/json_fwd.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

namespace nlohmann {

inline char* toString(const ordered_json& value) {
    return qstrdup(value.dump().c_str());
}

} // namespace nlohmann
