#pragma once

#include <QList>
#include <QWidget>

namespace quilvo {

// Columns and the width-to-height ratio of every cell, for a window this many logical pixels wide:
// two columns at ratio 2.6 above 900, one at ratio 2.2 otherwise.
struct GridShape {
    int columns;
    double ratio;
};
GridShape gridShape(int windowWidth);

// Cells of one size in rows, 14 px apart both ways, in the order they were added; its height
// follows its width. The shape follows the width of the window, read at every resize.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = 14;

    explicit CardGrid(QWidget* parent = nullptr);
    void addCell(QWidget* cell);
    const QList<QWidget*>& cells() const { return m_cells; }
    GridShape shape() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QSize cellSize(int width) const;
    void arrange();

    QList<QWidget*> m_cells;
};

} // namespace quilvo
