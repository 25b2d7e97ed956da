#include "ui/covering_page.h"

#include <QApplication>
#include <QHideEvent>

namespace quilvo {

CoveringPage::CoveringPage(QWidget* parent)
    : QWidget(parent)
    , m_returnFocus(QApplication::focusWidget()) {
    // A focused control that is deleted or hidden hands the focus on along the window's chain, or
    // to nobody; and a window that comes back (after a dialog) whose control went meanwhile gives
    // it to its first control. Behind the page it would sit on a control nobody sees (and Enter
    // would press it): put right once Qt is done moving it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto here = [this](const QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (!isVisible() || here(now))
            return;
        const bool lost = here(old) && !now;
        // (A page opened over this one keeps the focus it takes.)
        const bool behind = now && now->window() == window() && !qobject_cast<CoveringPage*>(focusScope(now));
        if (lost || behind)
            QMetaObject::invokeMethod(this, &CoveringPage::keepFocus, Qt::QueuedConnection);
    });
}

void CoveringPage::keepFocus() {
    if (!isVisible())
        return;
    const QWidget* focused = QApplication::focusWidget();
    // Another window (a dialog the page opened, a menu) has it rightly.
    if (focused && focused->window() != window())
        return;
    // A window that is not active keeps the control that gets the focus when it is again.
    if (!focused && !window()->isActiveWindow())
        focused = window()->focusWidget();
    if (focused && (focused == this || isAncestorOf(focused)))
        return;
    focusFirstControl(this);
}

void CoveringPage::dismiss() {
    hide();
    deleteLater();
}

bool CoveringPage::focusNextPrevChild(bool next) {
    const QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        from = this;
    if (QWidget* to = tabNeighbour(from, next, this))
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Never on to what the page covers, also when the page has no control to go to.
    return true;
}

void CoveringPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window hides its pages too; that is no reason to move the focus.
    if (event->spontaneous())
        return;
    const QWidget* focused = QApplication::focusWidget();
    const bool focusWasHere = !focused || focused == this || isAncestorOf(focused);
    if (focusWasHere && m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
}

QWidget* focusScope(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (qobject_cast<CoveringPage*>(w))
            return w;
        if (w->isWindow())
            return w;
    }
    return widget ? const_cast<QWidget*>(widget)->window() : nullptr;
}

QWidget* tabNeighbour(const QWidget* from, bool next, const QWidget* scope, const QWidget* passOver) {
    if (!from || !scope)
        return nullptr;
    auto step = [next](const QWidget* w) { return next ? w->nextInFocusChain() : w->previousInFocusChain(); };
    for (QWidget* w = step(from); w && w != from; w = step(w)) {
        if (w == scope || !scope->isAncestorOf(w) || w->isWindow())
            continue;
        if (passOver && (w == passOver || passOver->isAncestorOf(w)))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() && w->isVisible())
            return w;
    }
    return nullptr;
}

bool focusFirstControl(QWidget* scope) {
    QWidget* first = tabNeighbour(scope, true, scope);
    if (!first)
        return false;
    first->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace quilvo
