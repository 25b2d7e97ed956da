#pragma once

#include <QWidget>

namespace quilvo {

// The content on a vertical gradient: #F5F5FF at the top to #FAFAFA at 45 % of the height.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    explicit Backdrop(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace quilvo
