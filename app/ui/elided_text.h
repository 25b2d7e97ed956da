#pragma once

#include <QWidget>

namespace quilvo {

// Plain text, drawn at its font's exact size (half pixels too), wrapped over at most `maxLines`
// lines, the last one cut with an ellipsis when the text is longer. Given less height than that,
// it shows the whole lines that fit, the last of them cut with the ellipsis. The line height is
// `lineHeight` times the font's.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(QString text, int maxLines, qreal lineHeight, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Each line on the left (the default) or in the middle.
    void setAlignment(Qt::Alignment alignment);
    // The lines as drawn at the current size (the last one elided when cut).
    QStringList visibleLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width, int maxLines) const;
    // One line's height: the font's at its exact size, times the line height.
    qreal lineStep() const;

    QString m_text;
    int m_maxLines;
    qreal m_lineHeight;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace quilvo
