#pragma once

// The JSON type's name without its definition: headers that many files include name it through
// this one, so that only the files that read or write JSON compile the library.
#include <nlohmann/json_fwd.hpp>

namespace quilvo {

// Keeps member order, and integers stay integers.
using Json = nlohmann::ordered_json;

} // namespace quilvo
