#pragma once

#include <QString>
#include <functional>

namespace quilvo {

// The volume a path lies on and the bytes free there for this user (-1: not known).
struct VolumeSpace {
    QString volume; // the volume's root, to tell two paths on one volume apart from two volumes
    qint64 freeBytes = -1;
};

// Asks about the volume of `path`, which need not exist yet.
using FreeSpaceProbe = std::function<VolumeSpace(const QString& path)>;

// The system's answer, read on the nearest folder of `path` that exists.
VolumeSpace systemFreeSpace(const QString& path);

} // namespace quilvo
