#pragma once

#include <QGraphicsEffect>

namespace quilvo {

// Draws its widget faded and lowered by a share of its height; at progress 1 it is drawn as it is.
// Animating the progress fades it in while it slides up into place, without moving it in its layout.
class FadeSlideEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    FadeSlideEffect(qreal slideShare, QObject* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_slideShare;
    qreal m_progress = 0.0;
};

} // namespace quilvo
