/*
 * Words the notice of a coming retry.
 */
#include "service/observe_load.h"

namespace quilvo {

QString retryMessage(Millis delay, int attempt) {
    // Cut, not rounded: 1500 ms shows as 1s, anything under a second as 0s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(delay).count();
    return QStringLiteral("Mất mạng — thử lại sau %1s (lượt %2/%3)")
        .arg(seconds)
        .arg(attempt)
        .arg(RetryBackoff::maxAttempts);
}

} // namespace quilvo
