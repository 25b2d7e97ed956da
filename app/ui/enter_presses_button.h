#pragma once

#include <QObject>

namespace quilvo {

// Enter and Return press the focused button, as Space does. Qt leaves them to a dialog's default
// button, so outside dialogs they did nothing on a focused button. Installed on the application.
class EnterPressesButton : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quilvo
