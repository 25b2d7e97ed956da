// The side file of an interrupted engine download, as it is read back before a resume: any bytes
// a crash, another program or a broken disk may have left there.

#include "engine/download_resume.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString temporary = folder.filePath(QStringLiteral("engine.bin.tmp"));
    QFile file(resumeFilePath(temporary));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const std::optional<ResumePoint> point = readResumePoint(temporary);
    if (!point)
        return 0;
    if (point->length <= 0 || point->validator.isEmpty())
        __builtin_trap();
    if (point->done) {
        // Every range read back lies inside the file, and what is missing is the rest of it.
        qint64 covered = 0;
        for (const ByteRanges::Range& range : point->done->ranges()) {
            if (range.first < 0 || range.end > point->length || range.first >= range.end)
                __builtin_trap();
            covered += range.end - range.first;
        }
        qint64 missing = 0;
        for (const ByteRanges::Range& gap : point->done->missing(point->length))
            missing += gap.end - gap.first;
        if (covered + missing != point->length || covered != point->done->covered())
            __builtin_trap();
    }
    return 0;
}
