#include "ui/backdrop.h"

#include "ui/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace quilvo {

Backdrop::Backdrop(QWidget* content, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void Backdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, colors::backdropTop);
    gradient.setColorAt(0.45, colors::pageBackground);
    gradient.setColorAt(1, colors::pageBackground);
    painter.fillRect(rect(), gradient);
}

} // namespace quilvo
