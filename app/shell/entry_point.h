#pragma once

#include <QtGlobal>

class QWidget;

namespace quilvo {
struct PlatformServices;
}

#if defined(Q_OS_WIN)
#define QUILVO_ENTRY extern "C" __declspec(dllexport)
#else
#define QUILVO_ENTRY extern "C" __attribute__((visibility("default")))
#endif

// The application module's one entry point, resolved by the host with QLibrary. Mounts the
// application into `window` (a widget with no layout yet). Returns false when it cannot.
using QuilvoMountFunction = bool (*)(QWidget* window, int argc, const char* const* argv,
                                     const quilvo::PlatformServices* services);
inline constexpr const char* quilvoMountSymbol = "quilvo_mount";

QUILVO_ENTRY bool quilvo_mount(QWidget* window, int argc, const char* const* argv,
                               const quilvo::PlatformServices* services);
