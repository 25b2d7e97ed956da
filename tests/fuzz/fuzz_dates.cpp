// The date readers: a job's creation time as text, a key's time as milliseconds.

#include "service/api_key_record.h"
#include "service/job_record.h"

#include <cstdint>
#include <cstring>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QDateTime> time = parseJobTime(text))
        (void)formatJobTime(*time);
    qint64 millis = 0;
    std::memcpy(&millis, data, std::min(size, sizeof millis));
    (void)formatKeyDate(millis);
    return 0;
}
