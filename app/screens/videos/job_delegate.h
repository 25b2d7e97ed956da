#pragma once

#include <QStyledItemDelegate>
#include <optional>

namespace quilvo {

class PosterLoader;

// Paints a job as a card: a finished job's poster at its left edge once there is one, with the
// status mark over its corner; otherwise the status mark (a turning arc while the job is in progress, a green
// check when done, a grey cancel mark otherwise), the title and subtitle on one line each, and
// for a finished job the three actions "Xem trong app", "Tải về máy" and "Copy link chia sẻ".
// Rows are 10 px apart. A click on an action or on a finished job's row is reported.
class JobDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { watch, save, share };
    static constexpr int rowHeight = 72;
    static constexpr int rowGap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QString tooltip(Action action);
    // The action whose button lies under `pos` in a row drawn in `rowRect`.
    static std::optional<Action> actionAt(const QRect& rowRect, const QPoint& pos);
    static QRect actionRect(const QRect& rowRect, Action action);
    // Where a row's title and status line go, one line each, elided to this width.
    QRect textArea(const QRect& rowRect, const QModelIndex& index) const;

    // The turning arc's angle, advanced by the list while jobs are in progress.
    void setSpinnerAngle(int degrees) { m_angle = degrees; }
    // Where finished jobs' posters come from; none: no posters.
    void setPosters(const PosterLoader* posters) { m_posters = posters; }
    // The action the keyboard is on in the focused row; its button is marked there.
    void setFocusedAction(Action action) { m_focusedAction = action; }
    Action focusedAction() const { return m_focusedAction; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void actionTriggered(const QModelIndex& index, JobDelegate::Action action);
    void rowActivated(const QModelIndex& index);

private:
    bool posterPlace(const QModelIndex& index) const;
    static QRect posterRect(const QRect& card);
    // The status mark's place in a row without a poster's place.
    static QRect statusMarkRect(const QRect& card);

    int m_angle = 0;
    const PosterLoader* m_posters = nullptr;
    Action m_focusedAction = Action::watch;
};

} // namespace quilvo
