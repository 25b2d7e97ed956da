#pragma once

#include <QWidget>
#include <functional>

namespace quilvo {

// Stand-ins for the sign-in and engine setup screens until those screens exist: they offer the
// gate's actions and nothing else.
class SignInStandIn : public QWidget {
    Q_OBJECT
public:
    SignInStandIn(const QString& baseUrl, std::function<void(const QString&)> onSignedIn,
                  std::function<void()> onContinueSignedOut, QWidget* parent = nullptr);
};

class EngineSetupStandIn : public QWidget {
    Q_OBJECT
public:
    explicit EngineSetupStandIn(std::function<void()> onFinished, QWidget* parent = nullptr);
};

} // namespace quilvo
