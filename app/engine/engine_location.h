#pragma once

#include "engine/free_space.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quilvo {

// Where the local engine and its downloads live: the engine beside the program, in "comfyui";
// archives and the downloaded extractor in the user's temporary folder. The installed-state answer
// is cached for the process until an installation completes.
class EngineLocation {
public:
    // Defaults: the system's temporary folder, and the 7-Zip that a normal install puts at its
    // fixed place on this system. Tests point both elsewhere.
    explicit EngineLocation(QString programFolder, QString downloadFolder = {},
                            QString installedSevenZip = {});

    QString engineRoot() const;  // <program folder>/comfyui
    QString comfyFolder() const; // <engineRoot>/ComfyUI
    QString mainModelFile() const;
    // <program folder>/quilvo_engine_installing: present from the start of an installation until
    // it completes. While it is there the engine does not count as installed, however much of it
    // is in place (a run that was killed half-way).
    QString installMarkPath() const;
    QString downloadFolder() const { return m_downloadFolder; }
    // The installed 7-Zip (installedSevenZipPath()) unless a test names another.
    QString installedSevenZip() const { return m_installedSevenZip; }

    // Free space on the volume of a path; the system's answer unless a test stands in for it.
    VolumeSpace freeSpace(const QString& path) const { return m_freeSpace(path); }
    void setFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }

    // True when the ComfyUI folder and the main model file exist and no installation is under way
    // (or was cut short). Never fails.
    QCoro::Task<bool> isEngineInstalled();
    void clearEngineInstalledCache() { m_installed.reset(); }

private:
    QString m_programFolder;
    QString m_downloadFolder;
    QString m_installedSevenZip;
    FreeSpaceProbe m_freeSpace = systemFreeSpace;
    std::optional<bool> m_installed;
};

} // namespace quilvo
