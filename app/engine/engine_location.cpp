#include "engine/engine_location.h"

#include <QFileInfo>

namespace quilvo {

EngineLocation::EngineLocation(QString programFolder)
    : m_programFolder(std::move(programFolder)) {}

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

QCoro::Task<bool> EngineLocation::isEngineInstalled() {
    if (!m_installed) {
        // Two stat calls: cheap, and done once per process.
        m_installed = QFileInfo(comfyFolder()).isDir() && QFileInfo(mainModelFile()).isFile();
    }
    co_return *m_installed;
}

} // namespace quilvo
