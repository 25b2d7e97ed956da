#pragma once

#include "core/timings.h"
#include "ui/message_bar.h"
#include "ui/theme.h"

#include <QVBoxLayout>
#include <QWidget>
#include <chrono>

namespace quilvo::test {

// A themed window of the program's size with the message bar that screens show their messages
// in. A screen is made with the window as its parent, then put in with hold().
class ScreenWindow : public QWidget {
public:
    explicit ScreenWindow(Millis messageTime = std::chrono::seconds(60)) {
        applyTheme(this);
        m_layout = new QVBoxLayout(this);
        m_bar = new MessageBar(messageTime, this);
        resize(1180, 760);
    }

    // Fills the window with `screen` and shows it.
    template <typename W> W* hold(W* screen) {
        m_layout->addWidget(screen);
        m_bar->raise();
        show();
        return screen;
    }

    MessageBar* bar() const { return m_bar; }
    // The message on show; empty when none is.
    QString message() const { return m_bar->isVisible() ? m_bar->text() : QString(); }

private:
    QVBoxLayout* m_layout = nullptr;
    MessageBar* m_bar = nullptr;
};

} // namespace quilvo::test
