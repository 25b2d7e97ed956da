#include "ui/busy_button.h"

#include "ui/spinner.h"

#include <QKeyEvent>
#include <algorithm>

namespace quilvo {

namespace {
constexpr int labelGap = 8;  // between the spinner and a busy label
constexpr int edgeRoom = 14; // the least room left of the spinner
} // namespace

BusyButton::BusyButton(const QString& text, const QColor& spinnerColor, int spinnerSize, QWidget* parent)
    : QPushButton(text, parent) {
    m_spinner = new Spinner(spinnerSize, 2, spinnerColor, this);
    m_spinner->hide();
}

void BusyButton::setBusyLook(const QString& busyText, const QString& busyName) {
    m_busyText = busyText;
    m_busyName = busyName;
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        m_idleText = text();
        m_idleIcon = icon();
        m_idleName = accessibleName();
        setText(m_busyText);
        setIcon(QIcon());
        setAccessibleName(m_busyName.isEmpty() ? m_busyText : m_busyName);
    } else {
        setText(m_idleText);
        setIcon(m_idleIcon);
        setAccessibleName(m_idleName);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    if (busy)
        setDown(false);
    placeSpinner();
    m_spinner->setVisible(busy);
}

namespace {
bool pressesButton(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}
} // namespace

void BusyButton::keyPressEvent(QKeyEvent* event) {
    if (m_busy && pressesButton(event)) {
        event->accept(); // taken here, so no default button of a dialog is pressed either
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BusyButton::keyReleaseEvent(QKeyEvent* event) {
    if (m_busy && pressesButton(event)) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::placeSpinner() {
    const int top = (height() - m_spinner->height()) / 2;
    if (text().isEmpty()) {
        m_spinner->move((width() - m_spinner->width()) / 2, top);
        return;
    }
    // Just before the label, which stays in the middle of the button.
    const int label = fontMetrics().horizontalAdvance(text());
    m_spinner->move(std::max(edgeRoom, (width() - label) / 2 - m_spinner->width() - labelGap), top);
}

} // namespace quilvo
