#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace quilvo::test {

// The widgets the focus visits, pressing Tab (or Shift+Tab) from the focused widget until it
// comes back to the first one visited, or to no widget; at most `limit` presses.
inline QList<QPointer<QWidget>> tabCycle(bool forward, int limit = 300) {
    QList<QPointer<QWidget>> stops;
    for (int i = 0; i < limit; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            break;
        if (forward)
            QTest::keyClick(focused, Qt::Key_Tab);
        else
            QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now || (!stops.isEmpty() && now == stops.first()))
            break;
        stops.append(now);
    }
    return stops;
}

} // namespace quilvo::test
