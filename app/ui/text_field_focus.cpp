/*
 * Postpones a line edit's focus handling while accessibility is active: eventFilter() swallows the
 * FocusIn and queues a call that sends a fresh one with the same reason.
 */
#include "ui/text_field_focus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace quilvo {

bool TextFieldFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn || !QAccessible::isActive())
        return QObject::eventFilter(watched, event);
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || field == m_passing)
        return QObject::eventFilter(watched, event);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // The QPointer covers a field deleted before the queued call runs.
    QMetaObject::invokeMethod(
        this,
        [this, field = QPointer<QLineEdit>(field), reason] {
            if (!field || !field->hasFocus())
                return; // gone on already: it never had the focus for long
            // The resent event passes through this filter again; the mark lets it through instead
            // of postponing it endlessly.
            m_passing = field;
            QFocusEvent again(QEvent::FocusIn, reason);
            QCoreApplication::sendEvent(field, &again);
            m_passing = nullptr;
        },
        Qt::QueuedConnection);
    return true; // for now
}

} // namespace quilvo
