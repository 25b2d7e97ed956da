#include "ui/exact_text.h"

#include "ui/theme.h"

#include <QPainter>
#include <QStyle>
#include <cmath>

namespace quilvo {

ExactFont exactFont(const QFont& font) {
    const qreal pixels = requestedPixels(font);
    if (std::abs(pixels - std::round(pixels)) < 0.01)
        return {font, 1.0};
    // The smallest whole multiple: 2 for half pixels, 4 for quarters; beyond, near enough.
    int factor = 2;
    while (factor < 4 && std::abs(pixels * factor - std::round(pixels * factor)) >= 0.01)
        ++factor;
    QFont whole = font;
    whole.setPixelSize(int(std::round(pixels * factor)));
    return {whole, 1.0 / factor};
}

ExactLabel::ExactLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

void ExactLabel::paintEvent(QPaintEvent* event) {
    const ExactFont exact = exactFont(font());
    const bool interactive =
        textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (exact.scale == 1.0 || interactive || textFormat() != Qt::PlainText || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame and background as QLabel draws them, then the text at its exact size (QLabel's
    // own paintEvent would draw the text at the whole-pixel size).
    QFrame::paintEvent(event); // NOLINT(bugprone-parent-virtual-call)
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(exact.font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    QRectF area = contentsRect();
    const qreal inset = margin() + std::max(0, indent());
    area.adjust(inset, inset, -inset, -inset);
    painter.scale(exact.scale, exact.scale);
    const QRectF scaled(area.topLeft() / exact.scale, area.size() / exact.scale);
    int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    painter.drawText(scaled, flags, text());
}

} // namespace quilvo
