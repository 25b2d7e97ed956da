// What nvidia-smi prints, as the GPU probe reads it.

#include "engine/gpu_probe.h"

#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString output = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qint64> memory = parseTotalMemory(output);
    (void)gpuMeetsRequirement(memory);
    (void)gpuLine(memory);
    return 0;
}
