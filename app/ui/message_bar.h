#pragma once

#include "core/timings.h"

#include "ui/alert_label.h"

#include <QTimer>

namespace quilvo {

// The transient message at the bottom of the window: a floating dark bar, shown for a while and
// announced to assistive technology as an alert.
class MessageBar : public AlertLabel {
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
