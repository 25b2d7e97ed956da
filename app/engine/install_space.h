#pragma once

#include "core/build_settings.h"
#include "engine/engine_location.h"

#include <QMap>
#include <QString>
#include <utility>

namespace quilvo {

// What an installation still adds to the disk, piece by piece, in bytes.
struct InstallSizes {
    qint64 extractor = 0; // the downloaded 7-Zip extractor, in the download folder
    qint64 archive = 0;   // the ComfyUI archive, in the download folder
    qint64 extracted = 0; // the unpacked archive, in the engine root
    qint64 models = 0;    // the model files, in the engine root
    qint64 workflow = 0;  // the workflow file, in the engine root
};

// The sizes a run would write now, from the download table: nothing for what is in place or will
// be skipped, what a ".tmp" already holds taken off, the unpacked archive taken as three times it.
InstallSizes plannedInstallSizes(const EngineLocation& location, const BuildSettings& sites);

// The bytes an installation holds at once at its peak on each volume, with the free bytes there
// (volume → (needed, free)); volumes whose free space is not known are left out. The archive is
// deleted before the models come, so the peak is the larger of the two stages: unpacking
// (extractor and archive beside the unpacked files) and the end (extractor, unpacked files,
// models and workflow).
QMap<QString, std::pair<qint64, qint64>> installPeak(const InstallSizes& sizes,
                                                     const EngineLocation& location);

// Fails with an InstallError naming the gigabytes needed and free on the first volume where the
// peak does not fit.
void requireFreeSpace(const InstallSizes& sizes, const EngineLocation& location);

} // namespace quilvo
