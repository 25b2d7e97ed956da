#pragma once

#include "ui/exact_text.h"

namespace quilvo {

// A label whose texts are results a person must hear as they appear (a message, a sign-in
// error): assistive technology knows it as an alert and is told each time it shows a text, so a
// screen reader speaks it without the focus moving there.
class AlertLabel : public ExactLabel {
    Q_OBJECT
public:
    explicit AlertLabel(QWidget* parent);

    // Shows `text` and announces it; an empty text hides the label and announces nothing.
    void announce(const QString& text);
};

} // namespace quilvo
