/*
 * Joins the engine's paths onto the program folder and checks the disk to tell whether the engine
 * is in place. The answer stays in the object, so code that changes those files or the mark must
 * call clearEngineInstalledCache() before asking again.
 */
#include "engine/engine_location.h"

#include "engine/system_programs.h"

#include <QDir>
#include <QFileInfo>

namespace quilvo {

// An empty argument selects the system default.
EngineLocation::EngineLocation(QString programFolder, QString downloadFolder, QString installedSevenZip)
    : m_programFolder(std::move(programFolder))
    , m_downloadFolder(downloadFolder.isEmpty() ? QDir::tempPath() : std::move(downloadFolder))
    , m_installedSevenZip(installedSevenZip.isEmpty() ? installedSevenZipPath()
                                                      : std::move(installedSevenZip)) {}

QString EngineLocation::engineRoot() const {
    return m_programFolder + QStringLiteral("/comfyui");
}

QString EngineLocation::comfyFolder() const {
    return engineRoot() + QStringLiteral("/ComfyUI");
}

QString EngineLocation::mainModelFile() const {
    return comfyFolder() +
           QStringLiteral("/models/diffusion_models/Wan2_2-Animate-14B_fp8_e4m3fn_scaled_MO.safetensors");
}

// Beside the engine folder, not inside it, so the mark outlives a removal of that folder.
QString EngineLocation::installMarkPath() const {
    return m_programFolder + QStringLiteral("/quilvo_engine_installing");
}

QCoro::Task<bool> EngineLocation::isEngineInstalled() {
    // A false answer is cached too: only an empty optional leads to the disk.
    if (!m_installed) {
        // Three stat calls: cheap, and done once per process.
        m_installed = !QFileInfo::exists(installMarkPath()) && QFileInfo(comfyFolder()).isDir() &&
                      QFileInfo(mainModelFile()).isFile();
    }
    co_return *m_installed;
}

} // namespace quilvo
