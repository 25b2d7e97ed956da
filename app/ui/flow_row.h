#pragma once

#include <QLayout>
#include <QList>

namespace quilvo {

// Lays its items out left to right and wraps them onto further rows, `spacing` apart within a
// row and `rowSpacing` between rows.
class FlowRow : public QLayout {
public:
    FlowRow(int spacing, int rowSpacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_rowSpacing;
};

} // namespace quilvo
