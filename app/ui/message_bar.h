#pragma once

#include "core/timings.h"

#include <QLabel>
#include <QTimer>

namespace quilvo {

// The transient message at the bottom of the window: a floating dark bar, shown for a while.
class MessageBar : public QLabel {
    Q_OBJECT
public:
    MessageBar(Millis duration, QWidget* parent);
    void present(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QTimer m_hide;
};

// Shows `text` in the window's message bar, but only while `screen` is still shown.
void showMessage(QWidget* screen, const QString& text);

} // namespace quilvo
