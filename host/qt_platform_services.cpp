/*
 * Plays the system alert sound by way of QApplication.
 */
#include "qt_platform_services.h"

#include <QApplication>

namespace quilvo {

void QtFeedbackSignal::trigger() {
    QApplication::beep();
}

} // namespace quilvo
