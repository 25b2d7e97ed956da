#pragma once

#include <QSize>
#include <QWidget>

namespace quilvo {

class AppContext;
class MessageBar;
class StartupGate;

// The root of the window: the theme, the start-up gate as its only screen, and the message bar
// that also shows the connectivity monitor's messages while the root is mounted.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(AppContext& context, QWidget* parent = nullptr);
    ~AppRoot() override;

    // The smallest the window may be: every screen lays itself out, elides or scrolls from here
    // up (the rail and a one-column page side by side, a dialog over them).
    static constexpr QSize smallest{800, 560};

    StartupGate* gate() const { return m_gate; }
    void showMessage(const QString& text);

private:
    AppContext& m_context;
    MessageBar* m_messageBar;
    StartupGate* m_gate;
};

} // namespace quilvo
