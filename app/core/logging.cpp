#include "core/logging.h"

namespace quilvo {

Q_LOGGING_CATEGORY(lcCore, "quilvo.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcService, "quilvo.service", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEngine, "quilvo.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "quilvo.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "quilvo.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScreens, "quilvo.screens", QtInfoMsg)

} // namespace quilvo
