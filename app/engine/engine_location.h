#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quilvo {

// Where the local engine lives: beside the program, in "comfyui". The installed-state answer is
// cached for the process until an installation completes.
class EngineLocation {
public:
    explicit EngineLocation(QString programFolder);

    QString engineRoot() const;  // <program folder>/comfyui
    QString comfyFolder() const; // <engineRoot>/ComfyUI
    QString mainModelFile() const;

    // True when the ComfyUI folder and the main model file exist. Never fails.
    QCoro::Task<bool> isEngineInstalled();
    void clearEngineInstalledCache() { m_installed.reset(); }

private:
    QString m_programFolder;
    std::optional<bool> m_installed;
};

} // namespace quilvo
