#pragma once

#include <QWidget>

namespace quilvo {

// The program's one top-level window: "Quilvo — Tạo video AI", 1180 × 760 at (10, 10) in
// logical pixels (Qt applies the monitor's scale). The application module fills it. On Windows
// its title bar follows the user's light or dark app theme.
class HostWindow : public QWidget {
public:
    HostWindow();

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
};

} // namespace quilvo
