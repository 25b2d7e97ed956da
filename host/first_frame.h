#pragma once

#include <functional>

class QWidget;

namespace quilvo {

// Shows the window at once, but keeps it from being seen until the first frame of its content
// has been painted (cloaked on Windows, fully transparent elsewhere): the window never appears
// blank, and the frame is painted once, on screen. `onFirstFrame` runs right after that frame.
void showAfterFirstFrame(QWidget& window, std::function<void()> onFirstFrame = {});

// Whether the window is shown but kept from being seen, as above.
bool isConcealed(const QWidget& window);

} // namespace quilvo
