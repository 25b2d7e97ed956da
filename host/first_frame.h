#pragma once

class QWidget;

namespace quilvo {

// Shows the window only once its content has been laid out and painted: the first frame is
// drawn off screen from the event loop's first turn (after the module has set up its screen),
// so the window never appears blank.
void showAfterFirstFrame(QWidget& window);

} // namespace quilvo
