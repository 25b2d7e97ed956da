#pragma once

// Windows-only start-up pieces of the host program.

#include <QMargins>
#include <string>
#include <vector>

using HWND = struct HWND__*;

namespace quilvo::win32 {

// Attaches to the parent's console; without one, opens a console only when a debugger is
// attached, so both output streams reach it.
void attachConsole();

// Diagnostic lines go to the standard error in UTF-8 (a console shows them as such), each ended by
// a line feed; without a standard error, to the debugger.
void writeDiagnosticsAsUtf8();

// Ends the process with `status` at once, without the libraries' clean-up; the standard streams
// are flushed first.
[[noreturn]] void endProcess(int status);

// The process's command line split by the Windows rules, without the program, as UTF-8.
// Empty when it cannot be split.
std::vector<std::string> commandLineArguments();

// Dark title bar when the user's apps use the dark theme; unchanged when that cannot be read.
void applySystemTheme(HWND window);

// Hides a shown window from view without hiding it from the system (DWM cloaking), or shows it.
void setCloaked(HWND window, bool cloaked);
// Whether the window is cloaked (by us or by the system).
bool isCloaked(HWND window);

// The frame and title bar thickness of the window, in logical pixels.
QMargins windowFrameMargins(HWND window);

// Whether a window message announces a change of the desktop's colours.
bool isColourisationChange(unsigned int message);

} // namespace quilvo::win32
