#pragma once

#include <QWidget>

class QPushButton;

namespace quilvo {

// A centred message: icon (44 px, grey), bold title, grey text, and an optional action button.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& icon, const QString& title, const QString& message,
               QPushButton* action = nullptr, QWidget* parent = nullptr);
};

} // namespace quilvo
