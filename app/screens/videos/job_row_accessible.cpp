/*
 * Presents the jobs list to assistive technology as a list of named rows. Once the factory is
 * installed, Qt gets a list object for each JobListView, and that object fetches its children from
 * the view by row number. A row keeps only the view and its number and looks the job up in the
 * model at every call, so what it reports follows the model. An action chosen through a row leaves
 * as the view's own actionRequested signal, so it needs no handling of its own.
 */
#include "screens/videos/job_row_accessible.h"

#include "screens/videos/job_list_model.h"
#include "screens/videos/job_list_view.h"

#include <QWidget>
#include <QWindow>

namespace quilvo {

namespace {

constexpr JobDelegate::Action allActions[] = {JobDelegate::Action::watch, JobDelegate::Action::save,
                                              JobDelegate::Action::share};

// The key is the class name with its namespace, so renaming either means changing this string too.
// Null for other classes lets Qt go on to its other factories.
QAccessibleInterface* makeJobList(const QString& key, QObject* object) {
    if (key == QLatin1String("quilvo::JobListView"))
        if (auto* view = qobject_cast<JobListView*>(object))
            return new JobListAccessible(view);
    return nullptr;
}

} // namespace

JobRowAccessible::JobRowAccessible(JobListView* view, int row)
    : m_view(view)
    , m_row(row) {}

// The row is a plain number, not a persistent index: after a sort or filter the object speaks for
// whichever job now sits there. Without a view or model the index is invalid, and its data() gives
// empty text and false, so callers that only read roles need no check of their own.
QModelIndex JobRowAccessible::index() const {
    return m_view && m_view->model() ? m_view->model()->index(m_row, 0) : QModelIndex();
}

bool JobRowAccessible::isValid() const {
    return index().isValid();
}

QWindow* JobRowAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* JobRowAccessible::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString JobRowAccessible::text(QAccessible::Text kind) const {
    const QModelIndex job = index();
    if (kind == QAccessible::Name)
        return job.data(Qt::DisplayRole).toString();
    if (kind == QAccessible::Description) {
        QString subtitle = job.data(JobListModel::SubtitleRole).toString();
        if (!job.data(JobListModel::DoneRole).toBool())
            return subtitle;
        // What Enter does on this row, which Left and Right change.
        return QStringLiteral("%1 — Enter: %2").arg(subtitle, JobDelegate::tooltip(m_view->focusedAction()));
    }
    return {};
}

QRect JobRowAccessible::rect() const {
    const QModelIndex job = index();
    if (!job.isValid())
        return {};
    // visualRect() is in viewport coordinates, while accessibility wants screen coordinates.
    const QRect shown = m_view->visualRect(job);
    return QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

QAccessible::State JobRowAccessible::state() const {
    QAccessible::State state;
    const QModelIndex job = index();
    if (!job.isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    state.focused = m_view->hasFocus() && m_view->currentIndex() == job;
    state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(job);
    state.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(job));
    return state;
}

// The cast matters: with two base classes, the action part lies at another address than the
// object, and a void* cannot be adjusted later.
void* JobRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList JobRowAccessible::actionNames() const {
    QStringList names;
    if (index().data(JobListModel::DoneRole).toBool())
        for (const JobDelegate::Action action : allActions)
            names << JobDelegate::tooltip(action);
    return names;
}

// The name is compared with the same tooltips that actionNames() gave out, so both must keep using
// one source of text.
void JobRowAccessible::doAction(const QString& name) {
    const QModelIndex job = index();
    if (!job.data(JobListModel::DoneRole).toBool())
        return;
    for (const JobDelegate::Action action : allActions)
        if (JobDelegate::tooltip(action) == name) {
            m_view->setCurrentIndex(job);
            emit m_view->actionRequested(job, action);
        }
}

QStringList JobRowAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

JobListAccessible::JobListAccessible(JobListView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

JobListView* JobListAccessible::view() const {
    return static_cast<JobListView*>(widget());
}

int JobListAccessible::childCount() const {
    return view()->model() ? view()->model()->rowCount() : 0;
}

QAccessibleInterface* JobListAccessible::child(int index) const {
    return view()->rowInterface(index);
}

int JobListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return view()->rowOf(child);
}

// The point comes in screen coordinates; a spot below the last row has no child.
QAccessibleInterface* JobListAccessible::childAt(int x, int y) const {
    const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? view()->rowInterface(at.row()) : nullptr;
}

QAccessibleInterface* JobListAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? view()->rowInterface(current.row()) : nullptr;
}

void installJobListAccessibility() {
    // A static local is initialised once, even if this is called again, so the factory is not
    // registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(makeJobList);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quilvo
