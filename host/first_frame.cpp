#include "first_frame.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quilvo {

void showAfterFirstFrame(QWidget& window) {
    QTimer::singleShot(0, &window, [target = QPointer<QWidget>(&window)] {
        if (!target)
            return;
        target->ensurePolished();
        // Rendering lays out and paints the whole tree once, fonts and icons included.
        [[maybe_unused]] const QPixmap firstFrame = target->grab();
        target->show();
    });
}

} // namespace quilvo
