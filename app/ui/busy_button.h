#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

namespace quilvo {

class Spinner;

// A push button that shows when its action is running: a turning spinner in place of its label,
// or just before a busy label when one is given ("Đang tạo…"). The spinner stays in place when
// the button is resized. While busy it stays enabled, so it keeps the keyboard focus (a disabled
// button hands it to the next control, where a second Enter would press something else), and
// takes no press from the keyboard or the mouse; a click from code still reaches its owner's own
// check.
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
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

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
