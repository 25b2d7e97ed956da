#include "ui/enter_presses_button.h"

#include "ui/busy_button.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace quilvo {

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled())
        return false;
    if (const auto* busy = qobject_cast<BusyButton*>(button); busy && busy->isBusy())
        return true;          // its action runs already: the Enter is taken, and goes nowhere else
    if (!key->isAutoRepeat()) // held down, it presses once
        button->click();
    return true;
}

} // namespace quilvo
