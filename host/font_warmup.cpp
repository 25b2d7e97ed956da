/*
 * Lists the font families on a new thread, discarding the list.
 */
#include "font_warmup.h"

#include <QFontDatabase>
#include <QStringList>

namespace quilvo {

std::future<void> readSystemFontsInBackground() {
    return std::async(std::launch::async, [] { QFontDatabase::families(); });
}

} // namespace quilvo
