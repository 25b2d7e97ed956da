#include "engine/install_space.h"

#include "engine/download_resume.h"
#include "engine/engine_installer.h"
#include "engine/file_downloader.h"
#include "engine/install_error.h"
#include "engine/seven_zip_locator.h"
#include "engine/workflow_file.h"

#include <QFileInfo>
#include <algorithm>

namespace quilvo {

namespace {

// Room for the unpacked ComfyUI portable: about three times its archive.
constexpr qint64 extractionFactor = 3;

qint64 bytesOnDisk(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// What a ".tmp" already holds of its file. A parted download leaves holes (sparse, or zero-filled
// where the file system does that), so its length says nothing: its side file says what arrived.
// Without ranges there, the ".tmp" holds the file's start, as long as it is.
qint64 alreadyWritten(const QString& temporary) {
    if (const std::optional<ResumePoint> point = readResumePoint(temporary); point && point->done)
        return point->done->covered();
    return bytesOnDisk(temporary);
}

// What a download still has to write: nothing when the downloader will skip it, otherwise the
// expected size less what its .tmp already holds.
qint64 stillToWrite(const QString& target, qint64 expectedMb) {
    if (isAlreadyDownloaded(target, expectedMb))
        return 0;
    return std::max<qint64>(0, expectedMb * 1'000'000 - alreadyWritten(target + QStringLiteral(".tmp")));
}

// Gigabytes with one decimal, a tie going up.
QString gigabytesOneDecimal(qint64 bytes) {
    const qint64 tenths = (std::max<qint64>(0, bytes) + 50'000'000) / 100'000'000;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

InstallSizes plannedInstallSizes(const EngineLocation& location, const BuildSettings& sites) {
    InstallSizes sizes;
    if (!QFileInfo(location.installedSevenZip()).isFile())
        sizes.extractor = stillToWrite(downloadedExtractorPath(location), 1);
    if (!QFileInfo(location.comfyFolder()).isDir()) {
        const DownloadTarget archive = comfyArchiveDownload(location, sites);
        sizes.archive = stillToWrite(archive.path, archive.expectedMb);
        sizes.extracted = archive.expectedMb * 1'000'000 * extractionFactor;
    }
    for (const DownloadTarget& model : engineModelDownloads(location, sites))
        sizes.models += stillToWrite(model.path, model.expectedMb);
    if (!QFileInfo::exists(workflowFilePath(location.comfyFolder())))
        sizes.workflow = workflowFileContent().size();
    return sizes;
}

QMap<QString, std::pair<qint64, qint64>> installPeak(const InstallSizes& sizes,
                                                     const EngineLocation& location) {
    const VolumeSpace downloads = location.freeSpace(location.downloadFolder());
    const VolumeSpace engine = location.freeSpace(location.engineRoot());
    // Each stage by volume; two folders on one volume share it.
    const auto stage = [&](qint64 inDownloads, qint64 inEngine) {
        QMap<QString, qint64> held;
        if (downloads.freeBytes >= 0)
            held[downloads.volume] += inDownloads;
        if (engine.freeBytes >= 0)
            held[engine.volume] += inEngine;
        return held;
    };
    const QMap<QString, qint64> unpacking = stage(sizes.extractor + sizes.archive, sizes.extracted);
    const QMap<QString, qint64> end = stage(sizes.extractor, sizes.extracted + sizes.models + sizes.workflow);
    QMap<QString, std::pair<qint64, qint64>> peak;
    for (const VolumeSpace& space : {downloads, engine})
        if (space.freeBytes >= 0)
            peak[space.volume] = {std::max(unpacking.value(space.volume), end.value(space.volume)),
                                  space.freeBytes};
    return peak;
}

void requireFreeSpace(const InstallSizes& sizes, const EngineLocation& location) {
    const QMap<QString, std::pair<qint64, qint64>> peak = installPeak(sizes, location);
    for (auto it = peak.cbegin(); it != peak.cend(); ++it) {
        const auto [needed, free] = it.value();
        if (needed > free)
            throw InstallError(
                QStringLiteral("Không đủ chỗ trống trên ổ đĩa %1: cần khoảng %2 GB nhưng chỉ còn %3 GB "
                               "trống. Hãy giải phóng chỗ trống rồi cài lại.")
                    .arg(it.key(), gigabytesOneDecimal(needed), gigabytesOneDecimal(free)));
    }
}

} // namespace quilvo
