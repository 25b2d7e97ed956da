#include "ui/elided_text.h"

#include "ui/exact_text.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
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

QStringList ElidedText::linesFor(int width, int maxLines) const {
    QStringList lines;
    if (width <= 0 || m_text.isEmpty())
        return lines;
    // Laid out with the font it is drawn with (see paintEvent), at that font's scale.
    const ExactFont exact = exactFont(font());
    const qreal room = width / exact.scale;
    const QFontMetricsF metrics(exact.font);
    // Line feeds end lines; the layout knows them as line separators.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, exact.font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, room));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedText::visibleLines() const {
    // The lines the height holds (one at least), the last of them taking the rest, cut.
    const int fit = int(std::floor((height() + 0.5) / lineStep() + 1e-6));
    return linesFor(width(), std::clamp(fit, 1, m_maxLines));
}

qreal ElidedText::lineStep() const {
    const ExactFont exact = exactFont(font());
    return QFontMetricsF(exact.font).height() * exact.scale * m_lineHeight;
}

int ElidedText::heightForWidth(int width) const {
    return int(std::ceil(lineStep() * double(std::max<qsizetype>(1, linesFor(width, m_maxLines).size()))));
}

QSize ElidedText::sizeHint() const {
    return {200, heightForWidth(200)};
}

QSize ElidedText::minimumSizeHint() const {
    return {40, int(std::ceil(lineStep()))};
}

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const ExactFont exact = exactFont(font());
    painter.setFont(exact.font);
    painter.scale(exact.scale, exact.scale);
    // From here on in the scaled font's units.
    const QFontMetricsF metrics(exact.font);
    const qreal step = lineStep() / exact.scale;
    const qreal bottom = (height() + 0.5) / exact.scale;
    const qreal room = width() / exact.scale;
    qreal top = (step - metrics.height()) / 2;
    for (const QString& line : visibleLines()) {
        if (top + metrics.height() > bottom)
            break; // no room for another whole line
        const qreal left =
            m_alignment & Qt::AlignHCenter ? (room - metrics.horizontalAdvance(line)) / 2 : 0.0;
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        top += step;
    }
}

} // namespace quilvo
