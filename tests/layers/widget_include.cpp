// Compiled with a widget-free layer's settings: must not build.
#include <QtWidgets/QWidget>

QWidget* probe() {
    return nullptr;
}
