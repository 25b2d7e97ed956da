#include "ui/pill_line.h"

#include "ui/pill.h"
#include "ui/theme.h"

#include <algorithm>

namespace quilvo {

namespace {

QString moreText(qsizetype rest) {
    return QStringLiteral("+%1").arg(rest);
}

} // namespace

PillLine::PillLine(const QList<std::pair<QString, QColor>>& pills, qsizetype beyond, int spacing,
                   QWidget* parent)
    : QWidget(parent)
    , m_beyond(std::max<qsizetype>(beyond, 0))
    , m_spacing(spacing) {
    for (const auto& [text, color] : pills)
        m_pills << new Pill(text, color, false, this);
    m_more = new Pill(moreText(0), colors::secondaryText, false, this);
    m_more->hide();
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize PillLine::sizeHint() const {
    int width = 0;
    for (const Pill* pill : m_pills)
        width += pill->sizeHint().width() + (width > 0 ? m_spacing : 0);
    return {width, m_more->height()};
}

QSize PillLine::minimumSizeHint() const {
    return {0, m_more->height()};
}

QStringList PillLine::shownTexts() const {
    QStringList texts;
    for (const Pill* pill : m_pills)
        if (!pill->isHidden())
            texts << pill->text();
    if (!m_more->isHidden())
        texts << m_more->text();
    return texts;
}

void PillLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void PillLine::arrange() {
    const qsizetype count = m_pills.size();
    // The most pills that fit with, when some are left, the "+N" pill after them.
    qsizetype shown = 0;
    int used = 0;
    for (; shown < count; ++shown) {
        const int next = used + (shown > 0 ? m_spacing : 0) + m_pills[shown]->sizeHint().width();
        const qsizetype rest = count - shown - 1 + m_beyond;
        m_more->setText(moreText(rest));
        const int tail = rest > 0 ? m_spacing + m_more->sizeHint().width() : 0;
        if (next + tail > width())
            break;
        used = next;
    }
    int x = 0;
    for (qsizetype i = 0; i < count; ++i) {
        Pill* pill = m_pills[i];
        pill->setVisible(i < shown);
        if (i < shown) {
            pill->setGeometry(x, 0, pill->sizeHint().width(), pill->height());
            x += pill->width() + m_spacing;
        }
    }
    const qsizetype rest = count - shown + m_beyond;
    m_more->setVisible(rest > 0);
    if (rest > 0) {
        m_more->setText(moreText(rest));
        m_more->setAccessibleName(QStringLiteral("và %1 nhãn khác").arg(rest));
        m_more->setGeometry(x, 0, m_more->sizeHint().width(), m_more->height());
    }
}

} // namespace quilvo
