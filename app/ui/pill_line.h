#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <utility>

namespace quilvo {

class Pill;

// Pills on one line, `spacing` apart: as many as the width holds, then a "+N" pill for the rest,
// so that none is left out unsaid and every line of pills is as tall as any other.
class PillLine : public QWidget {
    Q_OBJECT
public:
    // `beyond`: how many pills there are besides `pills`, never made: counted in "+N".
    PillLine(const QList<std::pair<QString, QColor>>& pills, qsizetype beyond, int spacing,
             QWidget* parent = nullptr);

    // What shows at the current width, in order, "+N" included.
    QStringList shownTexts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QList<Pill*> m_pills;
    Pill* m_more = nullptr;
    qsizetype m_beyond;
    int m_spacing;
};

} // namespace quilvo
