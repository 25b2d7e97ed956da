#pragma once

#include "platform/feedback_signal.h"

namespace quilvo {

// The system alert sound.
class QtFeedbackSignal : public FeedbackSignal {
public:
    void trigger() override;
};

} // namespace quilvo
