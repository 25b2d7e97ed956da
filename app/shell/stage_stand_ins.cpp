#include "shell/stage_stand_ins.h"

#include "ui/backdrop.h"
#include "ui/empty_state.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quilvo {

namespace {
void onBackdrop(QWidget* owner, QWidget* content) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Backdrop(content, owner));
}
} // namespace

EngineSetupStandIn::EngineSetupStandIn(std::function<void()> onFinished, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("engineSetupScreen"));
    auto* button = new QPushButton(QStringLiteral("Bỏ qua"));
    button->setObjectName(QStringLiteral("skipButton"));
    connect(button, &QPushButton::clicked, this, [onFinished] { onFinished(); });
    onBackdrop(this, new EmptyState(QStringLiteral("bolt"), QStringLiteral("Cài engine tạo video"),
                                    QStringLiteral("Màn hình cài đặt engine đang được xây dựng."), button));
}

} // namespace quilvo
