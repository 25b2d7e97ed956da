// Found before Qt's own header in the widget-free layers (core, service, engine): any Qt Widgets
// or Qt Gui include there stops the build here.
#error                                                                                                       \
    "widget-free layer: Qt Widgets and Qt Gui are not available here; put this code in ui, shell or a screen"
