#pragma once

#include <QWidget>
#include <functional>

namespace quilvo {

// A stand-in for the engine setup screen until that screen exists: it offers the gate's action
// and nothing else.
class EngineSetupStandIn : public QWidget {
    Q_OBJECT
public:
    explicit EngineSetupStandIn(std::function<void()> onFinished, QWidget* parent = nullptr);
};

} // namespace quilvo
