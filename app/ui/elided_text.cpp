#include "ui/elided_text.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace quilvo {

ElidedText::ElidedText(QString text, int maxLines, qreal lineHeight, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_maxLines(std::max(1, maxLines))
    , m_lineHeight(lineHeight) {
    setAccessibleName(m_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedText::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

QStringList ElidedText::linesFor(int width) const {
    QStringList lines;
    if (width <= 0 || m_text.isEmpty())
        return lines;
    const QFontMetricsF metrics(font());
    // Line feeds end lines; the layout knows them as line separators.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedText::visibleLines() const {
    return linesFor(width());
}

int ElidedText::heightForWidth(int width) const {
    const qreal step = QFontMetricsF(font()).height() * m_lineHeight;
    return int(std::ceil(step * std::max<qsizetype>(1, linesFor(width).size())));
}

QSize ElidedText::sizeHint() const {
    return {200, heightForWidth(200)};
}

QSize ElidedText::minimumSizeHint() const {
    return {40, int(std::ceil(QFontMetricsF(font()).height() * m_lineHeight))};
}

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const qreal step = metrics.height() * m_lineHeight;
    qreal top = (step - metrics.height()) / 2;
    for (const QString& line : visibleLines()) {
        if (top + metrics.height() > height() + 0.5)
            break; // no room for another whole line
        const qreal left =
            m_alignment & Qt::AlignHCenter ? (width() - metrics.horizontalAdvance(line)) / 2 : 0.0;
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        top += step;
    }
}

} // namespace quilvo
