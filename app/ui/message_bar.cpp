#include "ui/message_bar.h"

#include "ui/theme.h"

#include <QEvent>

namespace quilvo {

MessageBar::MessageBar(Millis duration, QWidget* parent)
    : AlertLabel(parent) {
    setObjectName(QStringLiteral("messageBar"));
    setFont(themeFont(14));
    setWordWrap(true);
    setStyleSheet(
        QStringLiteral(
            "QLabel#messageBar { background: %1; color: white; border-radius: 8px; padding: 12px 18px; }")
            .arg(colors::strongText.name()));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_hide.setSingleShot(true);
    m_hide.setInterval(duration);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
    parent->installEventFilter(this);
}

void MessageBar::present(const QString& text) {
    setText(text);
    place();
    raise();
    announce(text);
    m_hide.start();
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return AlertLabel::eventFilter(watched, event);
}

void MessageBar::place() {
    const QWidget* window = parentWidget();
    const int width = qMin(560, window->width() - 48);
    setFixedWidth(width);
    adjustSize();
    move((window->width() - width) / 2, window->height() - height() - 24);
}

void showMessage(QWidget* screen, const QString& text) {
    if (!screen || !screen->isVisible())
        return;
    // The bar belongs to the window's root; a screen reaches it through its ancestors.
    for (QWidget* w = screen; w; w = w->parentWidget()) {
        if (auto* bar = w->findChild<MessageBar*>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly)) {
            bar->present(text);
            return;
        }
    }
}

} // namespace quilvo
