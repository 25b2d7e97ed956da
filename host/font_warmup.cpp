#include "font_warmup.h"

#include <QFontDatabase>
#include <QStringList>
#include <QtConcurrent>

namespace quilvo {

// On a thread of Qt's own pool. A thread Qt did not start is adopted by Qt once it uses it, and on
// Windows is cleaned up from another thread after it has ended: under Wine the program then ended
// at times with a page fault in Qt's regular expressions (freeing the thread's JIT stack), in most
// runs of the tests under load; with the pool's threads, in none.
SystemFontRead::SystemFontRead()
    : m_read(QtConcurrent::run([] { QFontDatabase::families(); })) {}

SystemFontRead::~SystemFontRead() {
    m_read.waitForFinished();
}

} // namespace quilvo
