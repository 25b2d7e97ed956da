/*
 * Moves the focus at once, then queues a second accessibility focus event, which goes out from the
 * event loop only if the widget still has the focus.
 */
#include "ui/focus_handoff.h"

#include <QAccessible>
#include <QListView>
#include <QPointer>
#include <QWidget>

namespace quilvo {

void handFocusOn(QWidget* to, Qt::FocusReason reason) {
    to->setFocus(reason);
    tellFocusAfterwards(to);
}

void tellFocusAfterwards(QWidget* widget) {
    // Queued with the widget as context, so Qt drops the call if the widget is destroyed first.
    QMetaObject::invokeMethod(
        widget,
        [widget = QPointer<QWidget>(widget)] {
            // The focus may have moved on since queuing; announcing this widget then would mislead
            // a screen reader.
            if (!widget || !widget->hasFocus())
                return;
            QAccessibleEvent focused(widget.data(), QAccessible::Focus);
            // A list's focus is on its current row.
            if (auto* list = qobject_cast<QListView*>(widget.data()); list && list->currentIndex().isValid())
                focused.setChild(list->currentIndex().row());
            QAccessible::updateAccessibility(&focused);
        },
        Qt::QueuedConnection);
}

} // namespace quilvo
