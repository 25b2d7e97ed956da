#pragma once

#include "platform/feedback_signal.h"
#include "platform/platform_services.h"

namespace quilvo {

// The system alert sound.
class QtFeedbackSignal : public FeedbackSignal {
public:
    void trigger() override;
};

// The host's implementations, alive as long as the window.
struct QtPlatformServices {
    QtFeedbackSignal feedback;

    PlatformServices services() { return PlatformServices{&feedback}; }
};

} // namespace quilvo
