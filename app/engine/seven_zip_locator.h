#pragma once

#include "core/build_settings.h"
#include "engine/engine_location.h"
#include "engine/file_downloader.h"
#include "engine/install_progress.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace quilvo {

// <downloadFolder>/quilvo_7zr.exe
QString downloadedExtractorPath(const EngineLocation& location);

// A 7-Zip program that can unpack a ".7z" archive: the installed one at its fixed path (nothing
// reported), else the console extractor downloaded from the 7-Zip project's versioned release
// (the extractor path on the release site, label "7-Zip (nhẹ)", 1 MB), which is checked against
// its pinned SHA-256 every time before it is handed out; a mismatch deletes it and fails with an
// InstallError. A failed download fails with the downloader's error.
QCoro::Task<QString> locateSevenZip(const EngineLocation& location, const BuildSettings& sites,
                                    const FileDownloader& downloader, ProgressCallback progress);

} // namespace quilvo
