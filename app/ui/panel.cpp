#include "ui/panel.h"

#include <QVBoxLayout>

namespace quilvo {

Panel::Panel(QWidget* content, int padding, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("panel"));
    setStyleSheet(QStringLiteral("QFrame#panel { background: #FFFFFF; border: 1px solid #E5E7EB; "
                                 "border-radius: 14px; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
}

} // namespace quilvo
