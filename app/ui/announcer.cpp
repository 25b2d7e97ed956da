/*
 * Gives screen readers a text through a hidden widget with the notification role, whose accessible
 * name is the text.
 */
#include "ui/announcer.h"

#include "ui/alert_label.h"

#include <QAccessibleWidget>

namespace quilvo {

namespace {

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String("quilvo::Announcer") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget* parent)
    : QWidget(parent) {
    // The static makes the first announcer install the factory, once for all later ones.
    static const bool accessible = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("announcer"));
    hide();
}

void Announcer::say(const QString& text) {
    // Set before the appearance is reported, or the previous text would be spoken.
    setAccessibleName(text);
    announceAppearance(this);
}

} // namespace quilvo
