#include "ui/pill.h"

#include "ui/theme.h"

namespace quilvo {

namespace {
QString rgba(QColor color, qreal alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}
} // namespace

Pill::Pill(const QString& text, const QColor& color, bool filled, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setFont(themeFont(11, QFont::Bold));
    setAlignment(Qt::AlignCenter);
    const int height = fontMetrics().height() + 6;
    setFixedHeight(height);
    const QString radius = QString::number(height / 2);
    if (filled)
        setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: white; border: none; border-radius: %2px; "
                           "padding: 0 9px; }")
                .arg(color.name(), radius));
    else
        setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; "
                                     "border-radius: %4px; padding: 0 8px; }")
                          .arg(rgba(color, 0.10), color.name(), rgba(color, 0.30), radius));
}

} // namespace quilvo
