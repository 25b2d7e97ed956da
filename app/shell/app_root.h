#pragma once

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

    StartupGate* gate() const { return m_gate; }
    void showMessage(const QString& text);

private:
    AppContext& m_context;
    MessageBar* m_messageBar;
    StartupGate* m_gate;
};

} // namespace quilvo
