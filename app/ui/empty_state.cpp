#include "ui/empty_state.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quilvo {

EmptyState::EmptyState(const QString& icon, const QString& title, const QString& message, QPushButton* action,
                       QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(iconPixmap(icon, colors::secondaryText, 44));
    iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(iconLabel);
    layout->addSpacing(10);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(themeFont(16, QFont::Bold));
    titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleLabel);
    auto* messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("emptyMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setFont(themeFont(13));
    setTextColor(messageLabel, colors::secondaryText);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    layout->addWidget(messageLabel);
    if (action) {
        layout->addSpacing(14);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

} // namespace quilvo
