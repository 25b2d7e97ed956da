#pragma once

#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

namespace quilvo {

// Plain text in a box that can be selected and copied, with the mouse or the keyboard (Tab to it,
// Shift+arrows, Ctrl+A, Ctrl+C, the context menu), drawn at its font's exact size (half pixels
// too, which QLabel's own selectable text cannot do). Long text wraps anywhere. A screen reader
// reads the text as the box's name.
class SelectableText : public QWidget {
    Q_OBJECT
public:
    explicit SelectableText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_document.toPlainText(); }
    QString selectedText() const;
    void selectAll();
    void copy() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyFont();
    // The document's width and scale for a box `width` wide.
    void layOut(int width) const;
    int positionAt(const QPointF& point) const;

    mutable QTextDocument m_document;
    QTextCursor m_cursor;
    qreal m_scale = 1.0;
};

} // namespace quilvo
