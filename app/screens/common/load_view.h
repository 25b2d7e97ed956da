#pragma once

namespace quilvo {

// What a screen that loads from the service shows: its busy indicator while a load runs, its
// error after a failed one, the answer's own "nothing here" view, or the answer.
enum class LoadView { busy, error, empty, shown };

} // namespace quilvo
