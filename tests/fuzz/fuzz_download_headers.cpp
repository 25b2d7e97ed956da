// The response headers a download acts on: Content-Range, the validators, and the declared length
// against the bytes that arrived; and the progress lines those lengths give.

#include "core/body_length.h"
#include "engine/download_progress.h"
#include "engine/download_resume.h"

#include <cstdint>
#include <cstring>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<ContentRange> range = parseContentRange(bytes)) {
        if (range->first > range->last || range->last >= range->total)
            __builtin_trap(); // only a range that fits the file is accepted
    }
    const qsizetype split = bytes.indexOf('\n');
    (void)resumeValidator(bytes.left(split), split < 0 ? QByteArray() : bytes.mid(split + 1));

    qint64 numbers[2] = {0, 0};
    std::memcpy(numbers, data, std::min(size, sizeof numbers));
    (void)bodyCutShort(numbers[0], bytes, numbers[1]);
    const qint64 total = numbers[0] < 0 ? -(numbers[0] + 1) : numbers[0];
    const qint64 received = numbers[1] < 0 ? -(numbers[1] + 1) : numbers[1];
    if (total <= qint64(1) << 50 && received <= qint64(1) << 50) {
        DownloadProgress progress(QStringLiteral("F"), total);
        (void)progress.advance(received / 2);
        (void)progress.advance(received);
        (void)gigabytesText(received);
    }
    return 0;
}
