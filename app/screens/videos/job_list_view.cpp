#include "screens/videos/job_list_view.h"

#include "screens/videos/job_list_model.h"
#include "screens/videos/job_row_accessible.h"
#include "ui/announcer.h"
#include "ui/focus_handoff.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

namespace quilvo {

JobListView::JobListView(JobDelegate* delegate, QWidget* parent)
    : QListView(parent)
    , m_delegate(delegate)
    , m_announcer(new Announcer(this)) {
    installJobListAccessibility();
    setItemDelegate(delegate);
}

JobListView::~JobListView() {
    forgetRows();
}

void JobListView::setModel(QAbstractItemModel* model) {
    forgetRows();
    QListView::setModel(model);
    // Rows are told by number: any change of the rows makes the numbers stale.
    connect(model, &QAbstractItemModel::modelReset, this, &JobListView::forgetRows);
    connect(model, &QAbstractItemModel::layoutChanged, this, &JobListView::forgetRows);
    connect(model, &QAbstractItemModel::rowsInserted, this, &JobListView::forgetRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &JobListView::forgetRows);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { m_hadCurrent = currentIndex().isValid(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, &JobListView::keepACurrentRow);
}

void JobListView::keepACurrentRow() {
    // A search that hides the current row leaves none, and Qt picks a new one on focus only for a
    // view that never had one: the keyboard would come back to a list with nothing marked.
    if (m_hadCurrent && !currentIndex().isValid() && model()->rowCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void JobListView::forgetRows() {
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    m_rows.clear();
}

QAccessibleInterface* JobListView::rowInterface(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount())
        return nullptr;
    if (const auto known = m_rows.constFind(row); known != m_rows.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto* made = new JobRowAccessible(const_cast<JobListView*>(this), row);
    m_rows.insert(row, QAccessible::registerAccessibleInterface(made));
    return made;
}

int JobListView::rowOf(const QAccessibleInterface* row) const {
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == row)
            return it.key();
    return -1;
}

JobDelegate::Action JobListView::focusedAction() const {
    return m_delegate->focusedAction();
}

void JobListView::setFocusedAction(JobDelegate::Action action) {
    if (action == m_delegate->focusedAction())
        return;
    m_delegate->setFocusedAction(action);
    viewport()->update();
    // The ring is only drawn: the row's description names the action (read with the row), and
    // the change is said as it happens.
    if (currentIndex().isValid())
        m_announcer->say(QStringLiteral("Enter: ") + JobDelegate::tooltip(action));
}

void JobListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // Qt tells of the list taking the focus after this returns; the marked row is what a screen
    // reader must land on.
    tellFocusAfterwards(this);
}

void JobListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const bool done = current.isValid() && current.data(JobListModel::DoneRole).toBool();
    const JobDelegate::Action action = m_delegate->focusedAction();
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QListView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (done) {
            const int step = event->key() == Qt::Key_Right ? 1 : -1;
            setFocusedAction(JobDelegate::Action(std::clamp(int(action) + step, 0, 2)));
        }
        return; // a list has nothing to the side
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (done)
            emit actionRequested(current, action);
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

} // namespace quilvo
