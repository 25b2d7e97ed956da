// Set-Cookie headers as the service sends them, session values as the settings hold them, and
// ids as they enter a path.

#include "core/path_segment.h"
#include "service/api_client.h"

#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString value = ApiClient::extractSessionValue(text);
    (void)ApiClient::isValidSessionValue(value);
    // Only the sendable check stands between a stored value and the Cookie header line: whatever
    // it lets through holds no control character.
    if (ApiClient::isSendableCookie(value) && std::any_of(value.begin(), value.end(), [](QChar c) {
            return c.unicode() < 0x20 || c.unicode() == 0x7F;
        }))
        __builtin_trap();
    // An id is one path segment, whatever it holds.
    const QString segment = pathSegment(text);
    if (segment.contains(QLatin1Char('/')) || segment.contains(QLatin1Char('?')) ||
        segment.contains(QLatin1Char('#')) || segment == QLatin1String(".") || segment == QLatin1String(".."))
        __builtin_trap();
    return 0;
}
