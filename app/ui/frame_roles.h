#pragma once

namespace quilvo {

// What assistive technology is told the program's frames are. Qt calls a frame with no role of
// its own a "frame", which a screen reader such as Orca takes for a window: inactive, so it
// drops every focus move inside one. A panel is a grouping; a bare frame here is only ever a
// divider line. Installed once; called by what makes them.
void installFrameRoles();

} // namespace quilvo
