#pragma once

#include <QDialog>

namespace quilvo {

// "Thu hồi key?": "Bỏ" (or Escape, or closing) rejects; "Thu hồi" (or Enter) accepts.
class RevokeDialog : public QDialog {
    Q_OBJECT
public:
    explicit RevokeDialog(QWidget* parent = nullptr);
};

} // namespace quilvo
