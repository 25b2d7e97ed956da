#pragma once

#include <QFrame>

namespace quilvo {

// A white box across the available width, thin border, 14 px corners; the content sits
// `padding` px inside the edges.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* content, int padding = 18, QWidget* parent = nullptr);
};

} // namespace quilvo
