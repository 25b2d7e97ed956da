#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QScrollArea;

namespace quilvo {

// Cells of one size in rows, `gap` px apart both ways, in index order; its height follows its
// width. One column of rows as tall as the first cell's size hint, unless a subclass says
// otherwise.
//
// Only the cells on screen exist, with a screen's height of them above and below: a cell is made
// when it scrolls near and released when it scrolls far away, so a list of thousands costs what a
// screenful does. The grid is one stop of the Tab chain: Tab enters at the first cell on screen
// (Shift+Tab at the last), moves cell by cell, scrolling each into view, and leaves after the last
// cell (before the first).
class LazyGrid : public QWidget {
    Q_OBJECT
public:
    using MakeCell = std::function<QWidget*(int index)>;

    explicit LazyGrid(int gap, QWidget* parent = nullptr);

    // `count` cells, each made by `make` when it comes near the screen.
    void setCells(int count, MakeCell make);
    // One cell per item, made by `make(item)` when it comes near the screen; the grid keeps the
    // items for as long as it may make their cells.
    template <typename Item, typename Make> void setItems(std::vector<Item> items, Make make) {
        auto kept = std::make_shared<const std::vector<Item>>(std::move(items));
        const int count = int(kept->size());
        setCells(count,
                 [kept, make = std::move(make)](int index) { return make((*kept)[std::size_t(index)]); });
    }
    int count() const { return m_count; }
    // The cells that exist now, in index order.
    QList<QWidget*> cells() const;
    // The cell at `index`, made now when it does not exist.
    QWidget* cell(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    virtual int columnCount() const { return 1; }
    virtual int cellHeight(int cellWidth) const;
    // Lays the cells out again (after a change of shape).
    void arrange();

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QSize cellSize(int width) const;
    QRect cellRect(int index, QSize cell, int columns) const;
    void followScrollArea();
    QRect visibleArea() const;
    int indexOf(const QWidget* inside) const;
    void focusCell(int index, Qt::FocusReason reason, bool entering = false);

    int m_gap;
    int m_count = 0;
    int m_rowHeight = 0; // measured on the first cell
    MakeCell m_make;
    std::map<int, QWidget*> m_made;
    QPointer<QScrollArea> m_area;
    QPointer<QObject> m_viewport;
};

} // namespace quilvo
