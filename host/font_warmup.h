#pragma once

#include <QFuture>

namespace quilvo {

// Reads the system's font list on a worker thread of Qt's pool, so that the first text the window
// lays out does not wait for it. The font database is shared and guarded by Qt, so whoever needs
// it first simply waits for this read to end. Made once the application object exists, and kept
// until the application ends: it waits for the read when it goes.
class SystemFontRead {
public:
    SystemFontRead();
    ~SystemFontRead();
    SystemFontRead(const SystemFontRead&) = delete;
    SystemFontRead& operator=(const SystemFontRead&) = delete;

private:
    QFuture<void> m_read;
};

} // namespace quilvo
