#pragma once

#include <QLoggingCategory>

namespace quilvo {

// The host's diagnostics: "quilvo.host" (debug lines on with QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcHost)

} // namespace quilvo
