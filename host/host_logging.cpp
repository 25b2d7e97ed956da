/*
 * Defines the host's logging category, which starts at info level.
 */
#include "host_logging.h"

namespace quilvo {

Q_LOGGING_CATEGORY(lcHost, "quilvo.host", QtInfoMsg)

} // namespace quilvo
