#pragma once

#include <QString>
#include <functional>

namespace quilvo {

// Tells the user something while the window may be elsewhere: a desktop notification, and the
// taskbar entry asking for attention.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Shows a notification; `activated` runs on this thread when the user activates it. Where no
    // notification service answers, nothing is shown and nothing fails.
    virtual void notify(const QString& title, const QString& body, std::function<void()> activated) = 0;
    // The window's taskbar entry asks for attention until the window is activated.
    virtual void requestAttention() = 0;
};

} // namespace quilvo
