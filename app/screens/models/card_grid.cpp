/*
 * Takes columns and cell ratio from the top-level window's width, not the grid's: at 900 px there
 * is one column, and a 550 px cell is 250 px tall.
 */
#include "screens/models/card_grid.h"

#include <cmath>

namespace quilvo {

GridShape gridShape(int windowWidth) {
    return windowWidth > 900 ? GridShape{2, 2.6} : GridShape{1, 2.2};
}

CardGrid::CardGrid(QWidget* parent)
    : LazyGrid(gap, parent) {}

GridShape CardGrid::shape() const {
    return gridShape(window()->width());
}

int CardGrid::cellHeight(int cellWidth) const {
    return int(std::lround(cellWidth / shape().ratio));
}

} // namespace quilvo
