#include "engine/free_space.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace quilvo {

VolumeSpace systemFreeSpace(const QString& path) {
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    if (!storage.isValid() || !storage.isReady())
        return {};
    return VolumeSpace{storage.rootPath(), storage.bytesAvailable()};
}

} // namespace quilvo
