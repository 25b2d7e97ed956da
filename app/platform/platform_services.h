#pragma once

namespace quilvo {

class FeedbackSignal;

// The host's implementations of the platform facilities. The host owns them for the life of
// the window; tests pass fakes.
struct PlatformServices {
    FeedbackSignal* feedbackSignal = nullptr;
};

} // namespace quilvo
