#pragma once

#include <Qt>

class QWidget;

namespace quilvo {

// Gives the focus on to `to` from a widget that is taking it now (called in its focusInEvent):
// a stop that stands for what is inside it (a grid for its cells, the rail for its selected tab).
// Qt tells assistive technology of the first widget only after that event returns, which would
// leave a screen reader on it; so it is told again of the control that has the focus then.
void handFocusOn(QWidget* to, Qt::FocusReason reason);

// Tells assistive technology once more, when the events under way are done, that `widget` has the
// focus (if it still has): for a list, that its current row has.
void tellFocusAfterwards(QWidget* widget);

} // namespace quilvo
