#pragma once

#include "core/timings.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quilvo {

// Asks nvidia-smi for the total memory of the first NVIDIA GPU.
class GpuProbe {
public:
    // `program`: nvidia-smi, found through the search path (tests point it elsewhere).
    explicit GpuProbe(QString program = QStringLiteral("nvidia-smi"), Millis limit = Timings{}.gpuProbe);

    // MiB, or nothing: no such program, a failure, a non-zero exit, an answer that is not an
    // integer, or no answer within the limit (the program is then left to finish on its own).
    // Never fails.
    QCoro::Task<std::optional<qint64>> queryTotalMemoryMb() const;

private:
    QString m_program;
    Millis m_limit;
};

// The first line of nvidia-smi's answer as a whole number of MiB, or nothing.
std::optional<qint64> parseTotalMemory(const QString& stdoutText);

// Enough for the engine: at least 8000 MiB (not 8192).
bool gpuMeetsRequirement(std::optional<qint64> vramMb);

// "GPU của bạn: 8.3 GB VRAM — đạt yêu cầu", or the not-found line.
QString gpuLine(std::optional<qint64> vramMb);

} // namespace quilvo
