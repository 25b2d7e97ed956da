/*
 * Asks for a yes or no before a key is revoked and gives the answer only as the dialog's result.
 * It neither knows which key is meant nor calls the service, so the caller must keep the id and
 * act on acceptance.
 */
#include "screens/api_keys/revoke_dialog.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quilvo {

RevokeDialog::RevokeDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("revokeDialog"));
    setWindowTitle(QStringLiteral("Thu hồi key?"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Thu hồi key?"), this);
    title->setFont(themeFont(16, QFont::Bold));
    layout->addWidget(title);
    auto* text = new QLabel(QStringLiteral("Code đang dùng key này sẽ bị từ chối ngay (401)."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Bỏ"), this);
    cancel->setObjectName(QStringLiteral("revokeCancel"));
    cancel->setFlat(true);
    // The safe answer is where Enter and the focus start; revoking takes a press of its own.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto* confirm = new QPushButton(QStringLiteral("Thu hồi"), this);
    confirm->setObjectName(QStringLiteral("revokeConfirm"));
    confirm->setProperty("primary", true);
    // A dialog's push buttons are auto-default, and one that gets the focus takes over Enter. With
    // this off, Enter still means "Bỏ" after tabbing here, and Space or a click is needed to
    // confirm.
    confirm->setAutoDefault(false);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(confirm);
    layout->addLayout(actions);
    cancel->setFocus();
}

} // namespace quilvo
