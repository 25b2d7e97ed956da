#pragma once

namespace quilvo {

// A short system feedback signal (the alert sound on desktops), given when the service answers
// again after an outage.
class FeedbackSignal {
public:
    virtual ~FeedbackSignal() = default;
    virtual void trigger() = 0;
};

} // namespace quilvo
