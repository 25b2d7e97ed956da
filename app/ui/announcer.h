#pragma once

#include <QWidget>

namespace quilvo {

// An unseen notification, for a change that is only drawn (the action a list row's ring is on):
// each text it is given is spoken by a screen reader as a message that appears. It never shows.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    void say(const QString& text);
};

} // namespace quilvo
