#pragma once

#include "screens/videos/job_delegate.h"

#include <QAccessible>
#include <QHash>
#include <QListView>

namespace quilvo {

class Announcer;

// The list of jobs. From the keyboard: Up and Down choose the job, Left and Right choose one of a
// finished job's three actions (marked on its row), Enter or Space presses it. To assistive
// technology each row is a list item named by its title, with the three actions as its own.
class JobListView : public QListView {
    Q_OBJECT
public:
    explicit JobListView(JobDelegate* delegate, QWidget* parent = nullptr);
    ~JobListView() override;

    // What a screen reader sees of `row` (owned by the accessibility registry); null past the end.
    QAccessibleInterface* rowInterface(int row) const;
    int rowOf(const QAccessibleInterface* row) const;

    void setModel(QAbstractItemModel* model) override;
    // The action of a finished row that Enter presses.
    JobDelegate::Action focusedAction() const;

signals:
    void actionRequested(const QModelIndex& index, JobDelegate::Action action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void forgetRows();
    void keepACurrentRow();
    void setFocusedAction(JobDelegate::Action action);

    JobDelegate* m_delegate; // draws the rows, and knows which action the keyboard is on
    Announcer* m_announcer;  // says the action the ring moved to
    mutable QHash<int, QAccessible::Id> m_rows;
    bool m_hadCurrent = false; // before the layout change under way
};

} // namespace quilvo
