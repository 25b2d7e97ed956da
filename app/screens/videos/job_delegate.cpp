/*
 * Draws each job row as a card and turns mouse releases and tooltip requests on it into signals
 * and tips. The geometry starts from the row rectangle, which cardRect narrows to the card, and
 * painting and hit testing share the same rectangle helpers, so a change to a button's place moves
 * its picture, its click area and its tip together. What a row shows is read from the model's
 * roles at each paint. The delegate itself holds only the spinner angle, the poster source and the
 * keyboard's action, which apply to the list as a whole.
 */
#include "screens/videos/job_delegate.h"

#include "screens/videos/job_list_model.h"
#include "screens/videos/poster_loader.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace quilvo {

namespace {

constexpr int actionSize = 34;
constexpr int actionGap = 4;

QRect cardRect(const QRect& rowRect) {
    // The row rectangle includes the gap below the card. A row of 72 + 10 = 82 px gives a card 71
    // px high: 10 px go to the gap and one more comes off the right and the bottom.
    return rowRect.adjusted(0, 0, -1, -JobDelegate::rowGap - 1);
}

} // namespace

QString JobDelegate::tooltip(Action action) {
    switch (action) {
    case Action::watch:
        return QStringLiteral("Xem trong app");
    case Action::save:
        return QStringLiteral("Tải về máy");
    case Action::share:
        return QStringLiteral("Copy link chia sẻ");
    }
    // Reached only with a value outside the enum.
    return {};
}

QRect JobDelegate::actionRect(const QRect& rowRect, Action action) {
    const QRect card = cardRect(rowRect);
    // Relies on the enum's values 0, 1 and 2. Share gets 1 and ends 14 px from the card's right
    // edge, save gets 2 and ends at 14 + 38 = 52 px, watch gets 3 and ends at 90 px. A new or
    // reordered action changes these places.
    const int fromRight = 3 - int(action); // watch, save, share from left to right
    const int right = card.right() - 14 - (fromRight - 1) * (actionSize + actionGap);
    // QRect's right() is the last pixel inside, so a 34 px button ending at `right` starts at
    // right - 33.
    return {right - actionSize + 1, card.center().y() - actionSize / 2, actionSize, actionSize};
}

std::optional<JobDelegate::Action> JobDelegate::actionAt(const QRect& rowRect, const QPoint& pos) {
    for (Action action : {Action::watch, Action::save, Action::share})
        if (actionRect(rowRect, action).contains(pos))
            return action;
    // The 4 px gaps between buttons belong to no action, so editorEvent treats a click there as a
    // click on the row.
    return std::nullopt;
}

QSize JobDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of its own: a row spans the viewport, whatever it is. (The width the rows were
    // first laid out at would outlast the vertical scroll bar's arrival and bring a horizontal one.)
    return {0, rowHeight + rowGap};
}

bool JobDelegate::posterPlace(const QModelIndex& index) const {
    // The poster source may be null, which is its default, so it is tested before it is asked.
    return index.data(JobListModel::DoneRole).toBool() && m_posters && m_posters->canMake();
}

QRect JobDelegate::posterRect(const QRect& card) {
    return {QPoint(card.left() + 8, card.center().y() - PosterLoader::size.height() / 2), PosterLoader::size};
}

QRect JobDelegate::statusMarkRect(const QRect& card) {
    return {card.left() + 18, card.center().y() - 11, 22, 22};
}

// Starts after the poster's place or the status mark and, for a finished job, stops 12 px before
// watch, the leftmost button.
QRect JobDelegate::textArea(const QRect& rowRect, const QModelIndex& index) const {
    const QRect card = cardRect(rowRect);
    const bool done = index.data(JobListModel::DoneRole).toBool();
    const int left = posterPlace(index) ? posterRect(card).right() + 18 : statusMarkRect(card).right() + 16;
    const int right = done ? actionRect(rowRect, Action::watch).left() - 12 : card.right() - 18;
    // In a very narrow row the right limit can fall left of the start; the width is then 0, not
    // negative.
    return {left, card.top(), std::max(0, right - left), card.height()};
}

void JobDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    // The view uses one painter for many rows, so the pens, brushes and fonts set here must be
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    const bool done = index.data(JobListModel::DoneRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;

    QPainterPath shape;
    // The half-pixel inset puts a 1 px outline on pixel centres, where antialiasing leaves it
    // sharp.
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // Selection wins over hover, and hover tints only finished rows, the ones that react to a
    // click.
    painter->fillPath(shape, selected          ? colors::accentPale
                             : hovered && done ? colors::hoverGrey
                                               : QColor(Qt::white));
    painter->setPen(QPen(focused ? colors::focusRing : colors::border, focused ? 2 : 1));
    painter->drawPath(shape);

    // Status mark, over the poster's corner when there is one. A finished row keeps the poster's
    // place from the start (a pale tile with the mark in it), so nothing moves when it arrives.
    const QPixmap poster =
        posterPlace(index) ? m_posters->poster(index.data(JobListModel::IdRole).toString()) : QPixmap();
    QRect mark = statusMarkRect(card);
    if (posterPlace(index)) {
        const QRect place = posterRect(card);
        QPainterPath round;
        round.addRoundedRect(QRectF(place), 9, 9);
        if (poster.isNull()) {
            // A hovered card that is not selected is itself filled with hoverGrey, so the tile
            // needs another colour to stay visible on it.
            painter->fillPath(round, hovered ? colors::border : colors::hoverGrey);
            mark.moveCenter(place.center());
        } else {
            // The clip rounds the poster's corners. It has its own save and restore because the
            // mark, drawn next, reaches outside it.
            painter->save();
            painter->setClipPath(round);
            painter->drawPixmap(place, poster);
            painter->restore();
            // 22 px from right - 17 ends at right + 4, so the mark overhangs the poster's corner
            // by 4 px. The text starts 18 px after the poster and stays clear of it.
            mark = QRect(place.right() - 17, place.bottom() - 17, 22, 22);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::white);
            painter->drawEllipse(QRectF(mark).adjusted(-1, -1, 1, 1));
            painter->setBrush(Qt::NoBrush); // the marks and rings drawn after it are outlines
        }
    }
    if (index.data(JobListModel::InProgressRole).toBool()) {
        QPen pen(colors::accent, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
        // a growing angle turn clockwise, and 270 * 16 leaves a quarter of the circle open. The
        // 1.5 px inset keeps the 2 px pen inside the mark.
        painter->drawArc(QRectF(mark).adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
    } else if (done) {
        painter->drawPixmap(mark, iconPixmap(QStringLiteral("check_circle"), colors::online, 22));
    } else {
        painter->drawPixmap(mark, iconPixmap(QStringLiteral("cancel"), colors::secondaryText, 22));
    }

    // Title and subtitle, one line each.
    const QRect text = textArea(option.rect, index);
    const int textLeft = text.left();
    const int textWidth = text.width();
    QFont titleFont = themeFont(14, QFont::Bold);
    painter->setFont(titleFont);
    painter->setPen(colors::strongText);
    const QFontMetrics titleMetrics(titleFont);
    painter->drawText(
        QRect(textLeft, card.top() + 15, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    const QFont subtitleFont = themeFont(12);
    painter->setFont(subtitleFont);
    painter->setPen(colors::secondaryText);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // Placed from the card's bottom edge, while the title is placed from the top, so each keeps
    // its margin whatever the font heights.
    painter->drawText(
        QRect(textLeft, card.bottom() - 14 - subtitleMetrics.height(), textWidth, subtitleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        subtitleMetrics.elidedText(index.data(JobListModel::SubtitleRole).toString(), Qt::ElideRight,
                                   textWidth));

    if (done) {
        // The option tells that the row is hovered but not where, so the button under the mouse is
        // found from the cursor's own position.
        const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
        for (Action action : {Action::watch, Action::save, Action::share}) {
            const QRect button = actionRect(option.rect, action);
            if (hovered && button.contains(mouse)) {
                QPainterPath round;
                round.addRoundedRect(QRectF(button), 10, 10);
                painter->fillPath(round, colors::accentPale);
            }
            const QString icon = action == Action::watch  ? QStringLiteral("play_arrow")
                                 : action == Action::save ? QStringLiteral("download")
                                                          : QStringLiteral("share");
            const QColor colour = action == Action::watch ? colors::accent : colors::secondaryText;
            painter->drawPixmap(button.center().x() - 11, button.center().y() - 11,
                                iconPixmap(icon, colour, 22));
            // The focused action is shared by the whole list; testing the row's focus as well
            // keeps the ring to one row.
            if (focused && action == m_focusedAction) {
                QPainterPath ring;
                ring.addRoundedRect(QRectF(button).adjusted(1, 1, -1, -1), 10, 10);
                painter->setPen(QPen(colors::accent, 2));
                painter->drawPath(ring);
            }
        }
    }
    painter->restore();
}

bool JobDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    // Only a left-button release on a finished job is taken; returning false leaves other events
    // unhandled by the delegate.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !index.data(JobListModel::DoneRole).toBool())
        return false;
    // The row's rectangle also covers the gap below the card, and a click there must not open the
    // job above it.
    if (!cardRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    // A click emits one signal or the other: a button's action comes first, and the rest of the
    // card activates the row.
    if (const auto action = actionAt(option.rect, mouse->position().toPoint()))
        emit actionTriggered(index, *action);
    else
        emit rowActivated(index);
    return true;
}

bool JobDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.data(JobListModel::DoneRole).toBool()) {
        if (const auto action = actionAt(option.rect, event->pos())) {
            // Given the button's rectangle, Qt hides the tip when the mouse leaves it, so the next
            // button can show its own.
            QToolTip::showText(event->globalPos(), tooltip(*action), view, actionRect(option.rect, *action));
            return true;
        }
    }
    // Anywhere else a tip still showing is taken down, and true marks the request as handled, with
    // no call to the base class.
    QToolTip::hideText();
    return true;
}

} // namespace quilvo
