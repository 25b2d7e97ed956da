#include "ui/frame_roles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace quilvo {

namespace {

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    // Asked for each class up the chain: "QFrame" is reached only by frames that no class below
    // it has an interface for (labels, scroll areas and the rest stop earlier).
    if (className != QLatin1String("QFrame") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const bool bare = qstrcmp(object->metaObject()->className(), "QFrame") == 0;
    return new QAccessibleWidget(widget, bare ? QAccessible::Separator : QAccessible::Grouping);
}

} // namespace

void installFrameRoles() {
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(installed);
}

} // namespace quilvo
