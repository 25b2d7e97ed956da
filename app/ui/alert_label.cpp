#include "ui/alert_label.h"

#include <QAccessibleWidget>

namespace quilvo {

namespace {

class AlertLabelAccessible : public QAccessibleWidget {
public:
    explicit AlertLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    // Asked for each class up the chain: message bars and every other alert label land here.
    if (className == QLatin1String("quilvo::AlertLabel") && object && object->isWidgetType())
        return new AlertLabelAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

AlertLabel::AlertLabel(QWidget* parent)
    : ExactLabel({}, parent) {
    static const bool accessible = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(accessible);
    // Results quote the service and the user: never read them as markup.
    setTextFormat(Qt::PlainText);
}

void AlertLabel::announce(const QString& text) {
    setText(text);
    if (text.isEmpty()) {
        hide();
        return;
    }
    // The new name first, for readers that keep names; then the appearance that has it spoken.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    if (isHidden())
        show(); // Qt tells of the appearance itself, when the label is then on screen
    else if (isVisible())
        announceAppearance(this);
}

void announceAppearance(QObject* notification) {
    QAccessibleEvent hidden(notification, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace quilvo
