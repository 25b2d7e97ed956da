#pragma once

#include <array>
#include <chrono>

namespace quilvo {

using Millis = std::chrono::milliseconds;

// Every time limit and delay of the program in one place. Components receive it through the
// application context; tests pass shortened values instead of waiting for the real ones.
struct Timings {
    Millis ping{12'000};
    Millis exchange{15'000};
    Millis createJob{60'000};
    Millis videoDownload{300'000};
    Millis engineDownloadHeaders{600'000};
    Millis engineDownloadStall{60'000}; // no byte of an engine download's body for this long
    Millis gpuProbe{10'000};
    Millis splashMinimum{900};
    Millis probePeriod{10'000};
    std::array<Millis, 5> retrySchedule{Millis{15'000}, Millis{30'000}, Millis{60'000}, Millis{60'000},
                                        Millis{60'000}};
    Millis videosRefresh{3'000};
    Millis jobWatch{10'000}; // unfinished jobs checked while the videos list is not shown
    Millis signInRetry{2'000};
    Millis greeting{350};
    Millis messageBar{4'000};
    Millis previewPause{600};    // typing stopped this long: the address is fetched for a preview
    Millis previewLimit{15'000}; // a preview's whole fetch
};

} // namespace quilvo
