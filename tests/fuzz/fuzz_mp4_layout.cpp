// Where an MP4 keeps its index, read from the first bytes of a video from any address.

#include "core/mp4_layout.h"

#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const Mp4Start where = mp4Start(bytes);
    // A file that does not start with its type box is never taken for an MP4.
    if (where != Mp4Start::notMp4 && (size < 8 || bytes.mid(4, 4) != "ftyp"))
        __builtin_trap();
    return 0;
}
