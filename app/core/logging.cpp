#include "core/logging.h"

namespace quilvo {

Q_LOGGING_CATEGORY(lcCore, "quilvo.core")
Q_LOGGING_CATEGORY(lcService, "quilvo.service")
Q_LOGGING_CATEGORY(lcEngine, "quilvo.engine")
Q_LOGGING_CATEGORY(lcUi, "quilvo.ui")
Q_LOGGING_CATEGORY(lcShell, "quilvo.shell")
Q_LOGGING_CATEGORY(lcScreens, "quilvo.screens")

} // namespace quilvo
