/*
 * Plays the system alert sound by way of QApplication.
 */
#include "qt_facilities/qt_feedback_signal.h"

#include <QApplication>

namespace quilvo {

void QtFeedbackSignal::trigger() {
    QApplication::beep();
}

} // namespace quilvo
