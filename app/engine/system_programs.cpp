#include "engine/system_programs.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace quilvo {

namespace {

// A folder named by an environment variable, with '/' separators (whatever system reads it);
// empty when it is unset.
QString folderFrom(const QProcessEnvironment& environment, const QString& name) {
    return environment.value(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The 64-bit Program Files folder (a 32-bit process is told the x86 one in ProgramFiles).
QString programFiles(const QProcessEnvironment& environment) {
    const QString native = folderFrom(environment, QStringLiteral("ProgramW6432"));
    return native.isEmpty() ? folderFrom(environment, QStringLiteral("ProgramFiles")) : native;
}

} // namespace

QStringList nvidiaSmiCandidates(const QProcessEnvironment& environment, HostSystem system) {
    if (system != HostSystem::Windows)
        return {QStringLiteral("nvidia-smi")};
    QStringList candidates{QStringLiteral("nvidia-smi.exe")};
    const QString windows = folderFrom(environment, QStringLiteral("SystemRoot"));
    if (!windows.isEmpty())
        candidates << windows + QStringLiteral("/System32/nvidia-smi.exe");
    const QString programs = programFiles(environment);
    if (!programs.isEmpty())
        candidates << programs + QStringLiteral("/NVIDIA Corporation/NVSMI/nvidia-smi.exe");
    return candidates;
}

QString installedSevenZipPath(const QProcessEnvironment& environment, HostSystem system) {
    if (system != HostSystem::Windows)
        return QStringLiteral("/usr/bin/7zz");
    const QString programs = programFiles(environment);
    return (programs.isEmpty() ? QStringLiteral("C:/Program Files") : programs) +
           QStringLiteral("/7-Zip/7z.exe");
}

HostSystem hostSystem() {
#ifdef Q_OS_WIN
    return HostSystem::Windows;
#else
    return HostSystem::Unix;
#endif
}

QString nvidiaSmiProgram() {
    const QStringList candidates =
        nvidiaSmiCandidates(QProcessEnvironment::systemEnvironment(), hostSystem());
    for (const QString& candidate : candidates) {
        // A bare name is looked up on the search path; a full path must be there.
        QString found = QFileInfo(candidate).isAbsolute()
                            ? (QFileInfo(candidate).isFile() ? candidate : QString())
                            : QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty())
            return found;
    }
    return candidates.constFirst();
}

QString installedSevenZipPath() {
    return installedSevenZipPath(QProcessEnvironment::systemEnvironment(), hostSystem());
}

} // namespace quilvo
