#pragma once

#include "core/build_settings.h"
#include "core/timings.h"
#include "engine/engine_location.h"
#include "engine/install_error.h"
#include "engine/install_progress.h"

#include "engine/download_target.h"
#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QUrl>

namespace quilvo {

// The ComfyUI portable archive, downloaded to the temporary folder when ComfyUI is missing.
DownloadTarget comfyArchiveDownload(const EngineLocation& location, const BuildSettings& sites);
// The five model files, in the order they are fetched.
QList<DownloadTarget> engineModelDownloads(const EngineLocation& location, const BuildSettings& sites);

// Puts the local engine in place: 7-Zip, ComfyUI portable, the six model folders, the five model
// files and the workflow. Every piece already there is skipped, so a failed run is finished by
// running it again. It starts nothing and keeps no state between runs.
class EngineInstaller {
public:
    EngineInstaller(EngineLocation& location, BuildSettings sites, Millis downloadHeaderLimit,
                    Millis downloadStallLimit = Timings{}.engineDownloadStall);

    // Reports every step through `progress`. Fails with the first error: an InstallError with its
    // Vietnamese sentence, or a file-system, network or process error passed on unchanged.
    // `transfer` hears the bytes of every download as they come (for a speed line).
    QCoro::Task<> install(ProgressCallback progress, TransferCallback transfer = {});

private:
    EngineLocation& m_location;
    BuildSettings m_sites;
    Millis m_downloadHeaderLimit;
    Millis m_downloadStallLimit;
};

} // namespace quilvo
