#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace quilvo {

// The outside programs the engine calls, where the system keeps them. The choice is made from an
// environment and a flag for the system, so both systems' rules are tested on either.
enum class HostSystem { Windows, Unix };

// The places nvidia-smi is looked for, in order. Windows: the search path, then System32 (where
// current drivers put it), then "NVIDIA Corporation\NVSMI" under Program Files (older drivers, not
// on the search path); elsewhere: the search path only (a bare name).
QStringList nvidiaSmiCandidates(const QProcessEnvironment& environment, HostSystem system);

// The installed 7-Zip: "7-Zip/7z.exe" under the 64-bit Program Files folder on Windows (whatever
// drive or language it has), Debian's 7zip package elsewhere. Paths use '/' on every system.
QString installedSevenZipPath(const QProcessEnvironment& environment, HostSystem system);

// This system's answers.
HostSystem hostSystem();
QString nvidiaSmiProgram(); // the first candidate that exists, else the bare name
QString installedSevenZipPath();

} // namespace quilvo
