#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace quilvo {

// A small busy indicator: a turning arc of the given size and line width. It turns only while
// it is shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(int size, int lineWidth, const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_lineWidth;
    QColor m_color;
    int m_angle = 0;
    QTimer m_turn;
};

} // namespace quilvo
