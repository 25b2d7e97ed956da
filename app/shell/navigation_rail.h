#pragma once

#include <QToolButton>
#include <QWidget>

namespace quilvo {

// One destination of the navigation rail. Screen readers hear it as a page tab, selected or not.
class RailTab : public QToolButton {
    Q_OBJECT
public:
    RailTab(const QString& label, QWidget* parent);

protected:
    // Tab and Shift+Tab come into the rail on the selected tab (the others are reached with the
    // arrow keys), whichever tab the focus chain reaches first.
    void focusInEvent(QFocusEvent* event) override;
};

// The column at the left of the home shell: the logo, the tab destinations and the refresh
// button. It only shows and reports; the shell decides what a choice means.
class NavigationRail : public QWidget {
    Q_OBJECT
public:
    struct Destination {
        QString label;
        QString icon; // Material Symbols name; the filled variant marks the selected tab
    };

    NavigationRail(const QList<Destination>& destinations, QWidget* parent = nullptr);

    void setSelected(int index);
    RailTab* tab(int index) const { return m_tabs.value(index); }

signals:
    void tabChosen(int index);
    void refreshRequested();

private:
    QList<Destination> m_destinations;
    QList<RailTab*> m_tabs;
};

} // namespace quilvo
