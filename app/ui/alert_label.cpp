#include "ui/alert_label.h"

#include <QAccessibleWidget>

namespace quilvo {

namespace {

class AlertLabelAccessible : public QAccessibleWidget {
public:
    explicit AlertLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::AlertMessage) {}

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
    setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    // The new name first, for readers that follow names; then the alert that has it spoken.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace quilvo
