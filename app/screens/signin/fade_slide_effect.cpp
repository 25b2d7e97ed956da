/*
 * Draws a widget through a pixmap of itself, with the progress as opacity and as the way left to
 * slide.
 */
#include "screens/signin/fade_slide_effect.h"

#include <QPainter>

namespace quilvo {

FadeSlideEffect::FadeSlideEffect(qreal slideShare, QObject* parent)
    : QGraphicsEffect(parent)
    , m_slideShare(slideShare) {}

void FadeSlideEffect::setProgress(qreal progress) {
    m_progress = progress;
    update();
}

void FadeSlideEffect::draw(QPainter* painter) {
    if (m_progress >= 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset);
    painter->save();
    painter->setOpacity(m_progress);
    // With a share of 0.06, a height of 200 and progress 0.5, the picture is drawn 6 px lower.
    painter->translate(0, (1.0 - m_progress) * m_slideShare * boundingRect().height());
    painter->drawPixmap(offset, picture);
    painter->restore();
}

} // namespace quilvo
