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

SignInStandIn::SignInStandIn(const QString& baseUrl, std::function<void(const QString&)> onSignedIn,
                             std::function<void()> onContinueSignedOut, QWidget* parent)
    : QWidget(parent) {
    Q_UNUSED(baseUrl);
    Q_UNUSED(onSignedIn);
    setObjectName(QStringLiteral("signInScreen"));
    auto* button = new QPushButton(QStringLiteral("Tiếp tục không đăng nhập"));
    button->setObjectName(QStringLiteral("continueSignedOutButton"));
    connect(button, &QPushButton::clicked, this, [onContinueSignedOut] { onContinueSignedOut(); });
    onBackdrop(this, new EmptyState(QStringLiteral("login"), QStringLiteral("Đăng nhập"),
                                    QStringLiteral("Màn hình đăng nhập đang được xây dựng."), button));
}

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
