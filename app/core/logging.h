#pragma once

#include <QLoggingCategory>

namespace quilvo {

// One category per layer, so a layer's diagnostics can be switched on or off together
// (QT_LOGGING_RULES="quilvo.service.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcService)
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcScreens)

} // namespace quilvo
