#pragma once

#include "ui/exact_text.h"

namespace quilvo {

// A label whose texts are results a person must hear as they appear (a message, a sign-in
// error). Assistive technology knows it as a notification and sees it appear each time it shows
// a text, a replacing text too: that is what screen readers speak without the focus moving there
// (Orca drops an alert that appears, and a name change of an object it is not on).
class AlertLabel : public ExactLabel {
    Q_OBJECT
public:
    explicit AlertLabel(QWidget* parent);

    // Shows `text` and announces it; an empty text hides the label and announces nothing.
    void announce(const QString& text);
};

// Tells assistive technology that `notification` (an object with the notification role) has
// just appeared, so its name is spoken: as a hide and a show, which a reader takes for a new
// message even while the object was already on screen.
void announceAppearance(QObject* notification);

} // namespace quilvo
