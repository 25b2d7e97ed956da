#pragma once

#include <QWidget>

namespace quilvo {

// The content on a vertical gradient: the backdrop tint at the top to the page background at 45 %
// of the height.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    explicit Backdrop(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace quilvo
