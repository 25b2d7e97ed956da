#include "ui/lazy_grid.h"

#include "ui/covering_page.h"
#include "ui/focus_handoff.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace quilvo {

LazyGrid::LazyGrid(int gap, QWidget* parent)
    : QWidget(parent)
    , m_gap(gap) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The grid's one place in the Tab chain; it hands the focus on to a cell at once.
    setFocusPolicy(Qt::TabFocus);
}

void LazyGrid::setCells(int count, MakeCell make) {
    for (const auto& [index, cell] : m_made)
        delete cell;
    m_made.clear();
    m_count = std::max(0, count);
    m_make = std::move(make);
    m_rowHeight = 0;
    if (m_count > 0 && cellHeight(width()) == 0)
        m_rowHeight = std::max(1, cell(0)->sizeHint().height());
    updateGeometry();
    arrange();
}

QList<QWidget*> LazyGrid::cells() const {
    QList<QWidget*> made;
    for (const auto& [index, cell] : m_made)
        made << cell;
    return made;
}

QWidget* LazyGrid::cell(int index) {
    if (index < 0 || index >= m_count || !m_make)
        return nullptr;
    if (const auto it = m_made.find(index); it != m_made.end())
        return it->second;
    QWidget* made = m_make(index);
    made->setParent(this);
    // Reached through the grid (see focusNextPrevChild), never straight from the Tab chain, where
    // cells made late would sit out of order.
    QList<QWidget*> stops = made->findChildren<QWidget*>();
    stops.prepend(made);
    for (QWidget* stop : stops)
        if (stop->focusPolicy() & Qt::TabFocus)
            stop->setFocusPolicy(Qt::ClickFocus);
    made->setGeometry(cellRect(index, cellSize(width()), columnCount()));
    made->show();
    m_made.emplace(index, made);
    return made;
}

int LazyGrid::cellHeight(int) const {
    return m_rowHeight;
}

QSize LazyGrid::cellSize(int width) const {
    const int columns = columnCount();
    const int cellWidth = std::max(1, (width - (columns - 1) * m_gap) / columns);
    return {cellWidth, cellHeight(cellWidth)};
}

QRect LazyGrid::cellRect(int index, QSize cell, int columns) const {
    const int row = index / columns;
    const int column = index % columns;
    return {column * (cell.width() + m_gap), row * (cell.height() + m_gap), cell.width(), cell.height()};
}

int LazyGrid::heightForWidth(int width) const {
    if (m_count == 0)
        return 0;
    const int columns = columnCount();
    const int rows = (m_count + columns - 1) / columns;
    return rows * cellSize(width).height() + (rows - 1) * m_gap;
}

QSize LazyGrid::sizeHint() const {
    const int width = std::max(this->width(), 300);
    return {width, heightForWidth(width)};
}

QRect LazyGrid::visibleArea() const {
    if (!m_area)
        return rect();
    const QWidget* viewport = m_area->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

void LazyGrid::arrange() {
    followScrollArea(); // the grid may have been placed in one since
    // The scroll area sizes the grid from this.
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
    // Not shown yet: nothing is on screen to decide by (showing it arranges it again).
    if (!isVisible())
        return;
    const int columns = columnCount();
    const QSize cell = cellSize(width());
    const int rowHeight = cell.height() + m_gap;

    // The rows on screen, and a screen's height of them on either side.
    const QRect seen = visibleArea();
    const int margin = std::max(seen.height(), 1);
    const int firstRow = std::max(0, (seen.top() - margin) / std::max(rowHeight, 1));
    const int lastRow = std::max(firstRow, (seen.bottom() + margin) / std::max(rowHeight, 1));
    const int first = firstRow * columns;
    const int last = std::min(m_count - 1, (lastRow + 1) * columns - 1);

    const QWidget* focused = QApplication::focusWidget();
    for (auto it = m_made.begin(); it != m_made.end();) {
        QWidget* made = it->second;
        const bool keep = (it->first >= first && it->first <= last) ||
                          (focused && (made == focused || made->isAncestorOf(focused)));
        if (keep) {
            made->setGeometry(cellRect(it->first, cell, columns));
            ++it;
        } else {
            // Later: the cell may be in the middle of handling the event that scrolled it away.
            made->hide();
            made->deleteLater();
            it = m_made.erase(it);
        }
    }
    for (int index = first; index <= last; ++index)
        this->cell(index);
}

void LazyGrid::followScrollArea() {
    QScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    if (area == m_area)
        return;
    if (m_area) {
        m_area->verticalScrollBar()->disconnect(this);
        m_area->viewport()->removeEventFilter(this);
    }
    m_area = area;
    m_viewport = area ? area->viewport() : nullptr;
    if (m_area) {
        connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyGrid::arrange);
        m_area->viewport()->installEventFilter(this); // a taller screen shows more cells
    }
}

bool LazyGrid::eventFilter(QObject* watched, QEvent* event) {
    // Compared as a plain object: the viewport also reports events while the area is being
    // destroyed, when it is no longer a scroll area.
    if (event->type() == QEvent::Resize && watched == m_viewport.data())
        arrange();
    return false;
}

void LazyGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

bool LazyGrid::event(QEvent* event) {
    // Moving into a window (or the window's own resize reaching us first) can change the shape.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        arrange();
    return QWidget::event(event);
}

int LazyGrid::indexOf(const QWidget* inside) const {
    for (const auto& [index, cell] : m_made)
        if (inside && (cell == inside || cell->isAncestorOf(inside)))
            return index;
    return -1;
}

void LazyGrid::focusCell(int index, Qt::FocusReason reason, bool entering) {
    QWidget* target = cell(index);
    if (!target)
        return;
    if (m_area)
        m_area->ensureWidgetVisible(target, 0, m_gap);
    // A cell whose focus stop is inside it (a button in a row) gives the focus to that.
    QWidget* stop = target;
    if (target->focusPolicy() == Qt::NoFocus)
        for (QWidget* child : target->findChildren<QWidget*>())
            if (child->focusPolicy() != Qt::NoFocus) {
                stop = child;
                break;
            }
    if (entering)
        handFocusOn(stop, reason); // the grid itself is being given the focus now
    else
        stop->setFocus(reason);
}

void LazyGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_count == 0)
        return;
    // Entered from the Tab chain: the first cell on screen (the last going backwards).
    const QRect seen = visibleArea();
    int onScreen = -1;
    for (const auto& [index, made] : m_made)
        if (seen.intersects(made->geometry()) && (onScreen < 0 || event->reason() == Qt::BacktabFocusReason))
            onScreen = index;
    if (onScreen < 0)
        onScreen = event->reason() == Qt::BacktabFocusReason ? m_count - 1 : 0;
    focusCell(onScreen,
              event->reason() == Qt::BacktabFocusReason ? Qt::BacktabFocusReason : Qt::TabFocusReason, true);
}

bool LazyGrid::focusNextPrevChild(bool next) {
    const int current = indexOf(QApplication::focusWidget());
    if (current < 0)
        return QWidget::focusNextPrevChild(next);
    const int target = current + (next ? 1 : -1);
    if (target >= 0 && target < m_count) {
        focusCell(target, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Past the last cell (or before the first): the widget after (or before) the grid itself.
    if (QWidget* outside = tabNeighbour(this, next, focusScope(this), this)) {
        outside->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace quilvo
