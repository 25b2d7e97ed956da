#include "screens/models/card_grid.h"

#include <QEvent>
#include <cmath>

namespace quilvo {

GridShape gridShape(int windowWidth) {
    return windowWidth > 900 ? GridShape{2, 2.6} : GridShape{1, 2.2};
}

CardGrid::CardGrid(QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::addCell(QWidget* cell) {
    cell->setParent(this);
    m_cells.append(cell);
    cell->show();
    updateGeometry();
    arrange();
}

GridShape CardGrid::shape() const {
    return gridShape(window()->width());
}

QSize CardGrid::cellSize(int width) const {
    const GridShape grid = shape();
    const int cellWidth = std::max(1, (width - (grid.columns - 1) * gap) / grid.columns);
    return {cellWidth, int(std::lround(cellWidth / grid.ratio))};
}

int CardGrid::heightForWidth(int width) const {
    if (m_cells.isEmpty())
        return 0;
    const int columns = shape().columns;
    const int rows = int((m_cells.size() + columns - 1) / columns);
    return rows * cellSize(width).height() + (rows - 1) * gap;
}

QSize CardGrid::sizeHint() const {
    const int width = std::max(this->width(), 300);
    return {width, heightForWidth(width)};
}

void CardGrid::arrange() {
    const int columns = shape().columns;
    const QSize cell = cellSize(width());
    for (int i = 0; i < m_cells.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        m_cells[i]->setGeometry(column * (cell.width() + gap), row * (cell.height() + gap), cell.width(),
                                cell.height());
    }
    // The scroll area sizes the grid from this.
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void CardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

bool CardGrid::event(QEvent* event) {
    // Moving into a window (or the window's own resize reaching us first) can change the shape.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        arrange();
    return QWidget::event(event);
}

} // namespace quilvo
