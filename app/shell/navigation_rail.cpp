#include "shell/navigation_rail.h"

#include "ui/app_logo.h"
#include "ui/focus_handoff.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QVBoxLayout>

namespace quilvo {

namespace {

// A checkable tool button would be announced as a check box.
class RailTabAccessible : public QAccessibleWidget {
public:
    explicit RailTabAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::PageTab) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return tab()->accessibleName().isEmpty() ? tab()->text() : tab()->accessibleName();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = tab()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction())
            tab()->click();
    }

private:
    RailTab* tab() const { return static_cast<RailTab*>(widget()); }
};

QAccessibleInterface* railAccessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("quilvo::RailTab"))
        return new RailTabAccessible(widget);
    if (className == QLatin1String("quilvo::NavigationRail"))
        return new QAccessibleWidget(widget, QAccessible::PageTabList);
    return nullptr;
}

// The rounded item shape, shared by the tabs and the refresh button so the focus mark
// follows it too. A 2 px frame is always there, transparent until the button has keyboard focus.
QString railItemStyle(const QColor& text, const QColor& background, const QColor& hover, bool bold) {
    return QStringLiteral("QToolButton { color: %1; %2 background: %3; border: 2px solid transparent; "
                          "border-radius: 12px; padding: 6px 2px; } "
                          "QToolButton:hover { background: %4; } "
                          "QToolButton:focus { border-color: %5; }")
        .arg(text.name(), bold ? QStringLiteral("font-weight: 700;") : QString(),
             background.alpha() == 0 ? QStringLiteral("transparent") : background.name(), hover.name(),
             colors::focusRing.name());
}

} // namespace

RailTab::RailTab(const QString& label, QWidget* parent)
    : QToolButton(parent) {
    static const bool registered = [] {
        QAccessible::installFactory(railAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);
    setText(label);
    setAccessibleName(label);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(108);
    setFont(themeFont(12));
}

void RailTab::focusInEvent(QFocusEvent* event) {
    QToolButton::focusInEvent(event);
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!byTab || isChecked() || !parentWidget())
        return;
    for (RailTab* sibling : parentWidget()->findChildren<RailTab*>(Qt::FindDirectChildrenOnly))
        if (sibling->isChecked()) {
            handFocusOn(sibling, event->reason());
            return;
        }
}

NavigationRail::NavigationRail(const QList<Destination>& destinations, QWidget* parent)
    : QWidget(parent)
    , m_destinations(destinations) {
    setObjectName(QStringLiteral("navigationRail"));
    setAccessibleName(QStringLiteral("Điều hướng"));
    setFixedWidth(120);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#navigationRail { background: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 16, 6, 16);
    layout->setSpacing(6);
    layout->addWidget(new AppLogo(40, this), 0, Qt::AlignHCenter);
    layout->addSpacing(18);
    for (int i = 0; i < destinations.size(); ++i) {
        auto* tab = new RailTab(destinations[i].label, this);
        connect(tab, &QToolButton::clicked, this, [this, i] { emit tabChosen(i); });
        m_tabs.append(tab);
        layout->addWidget(tab, 0, Qt::AlignHCenter);
    }
    layout->addStretch();

    QToolButton* refresh =
        iconButton(QStringLiteral("refresh"), colors::secondaryText, 24, QStringLiteral("Tải lại"), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(false);
    refresh->setFocusPolicy(Qt::StrongFocus);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setStyleSheet(railItemStyle(colors::secondaryText, Qt::transparent, colors::hoverGrey, false) +
                           QStringLiteral(" QToolButton { padding: 8px; }"));
    connect(refresh, &QToolButton::clicked, this, &NavigationRail::refreshRequested);
    layout->addWidget(refresh, 0, Qt::AlignHCenter);
}

void NavigationRail::setSelected(int index) {
    // A tab chosen otherwise (a notification brings up its page) while the rail has the focus:
    // the focus ring goes with the selection.
    const QWidget* focused = QApplication::focusWidget();
    const bool railFocused = focused && m_tabs.contains(focused);
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool selected = i == index;
        RailTab* tab = m_tabs[i];
        tab->setChecked(selected);
        tab->setIcon(themedIcon(m_destinations[i].icon, selected ? colors::accent : colors::secondaryText, 24,
                                selected));
        tab->setStyleSheet(
            selected ? railItemStyle(colors::accent, colors::accentPale, colors::accentPale, true)
                     : railItemStyle(colors::secondaryText, Qt::transparent, colors::hoverGrey, false));
        if (selected) {
            QAccessibleStateChangeEvent event(tab, [] {
                QAccessible::State changed;
                changed.selected = true;
                return changed;
            }());
            QAccessible::updateAccessibility(&event);
            if (railFocused && !tab->hasFocus())
                tab->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace quilvo
