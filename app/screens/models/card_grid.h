#pragma once

#include "ui/lazy_grid.h"

namespace quilvo {

// Columns and the width-to-height ratio of every cell, for a window this many logical pixels wide:
// two columns at ratio 2.6 above 900, one at ratio 2.2 otherwise.
struct GridShape {
    int columns;
    double ratio;
};
GridShape gridShape(int windowWidth);

// The models' cards: a lazy grid 14 px apart whose shape follows the width of the window, read
// at every resize.
class CardGrid : public LazyGrid {
    Q_OBJECT
public:
    static constexpr int gap = 14;

    explicit CardGrid(QWidget* parent = nullptr);
    GridShape shape() const;

protected:
    int columnCount() const override { return shape().columns; }
    int cellHeight(int cellWidth) const override;
};

} // namespace quilvo
