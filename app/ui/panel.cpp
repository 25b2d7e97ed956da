#include "ui/panel.h"

#include "ui/frame_roles.h"
#include "ui/theme.h"

#include <QVBoxLayout>

namespace quilvo {

Panel::Panel(QWidget* content, int padding, QWidget* parent)
    : QFrame(parent) {
    installFrameRoles();
    setObjectName(QStringLiteral("panel"));
    setStyleSheet(
        QStringLiteral("QFrame#panel { background: white; border: 1px solid %1; border-radius: 14px; }")
            .arg(colors::border.name()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
}

} // namespace quilvo
