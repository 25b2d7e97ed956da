#pragma once

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

namespace quilvo {

class JobListView;

// One row of the jobs list as assistive technology sees it: a list item named by the job's
// title, described by its status line, with a finished job's three actions.
class JobRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    JobRowAccessible(JobListView* view, int row);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QModelIndex index() const;

    QPointer<JobListView> m_view;
    int m_row;
};

// The jobs list itself: a list whose children are its rows.
class JobListAccessible : public QAccessibleWidget {
public:
    explicit JobListAccessible(JobListView* view);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    JobListView* view() const;
};

// Makes the jobs list known to the accessibility framework (once per process).
void installJobListAccessibility();

} // namespace quilvo
