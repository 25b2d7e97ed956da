/*
 * Writes text to the system clipboard; needs a running QGuiApplication.
 */
#include "qt_facilities/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quilvo {

void QtClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace quilvo
