#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

namespace quilvo {

class Spinner;

// A push button that shows when its action is running: a turning spinner in place of its label,
// or just before a busy label when one is given ("Đang tạo…"). The spinner stays in place when
// the button is resized. Whether the button is disabled meanwhile is the caller's choice; a busy
// button that stays enabled is still pressed by its owner's own check.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString& text, const QColor& spinnerColor, int spinnerSize, QWidget* parent = nullptr);

    // What the button says while busy: its label (none by default, the spinner stands alone) and
    // its name for a screen reader ("Đang đăng nhập…"; its label, when not given).
    void setBusyLook(const QString& busyText, const QString& busyName = {});
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    Spinner* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();

    Spinner* m_spinner = nullptr;
    QString m_idleText;
    QIcon m_idleIcon;
    QString m_idleName;
    QString m_busyText;
    QString m_busyName;
    bool m_busy = false;
};

} // namespace quilvo
