#pragma once

#include <QWidget>

namespace quilvo {

// Shown while the start-up check runs. Nothing on it reacts to input.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
};

} // namespace quilvo
