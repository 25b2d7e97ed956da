#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quilvo {

// A label that shows its text as it is (never as markup), wrapped, at its font's exact size.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent);

// A page that scrolls: a column with `margin` around it and `spacing` between its blocks, on the
// page's own background. Add the blocks to `column`, then a stretch.
struct ScrollPage {
    QScrollArea* area;
    QVBoxLayout* column;
};
ScrollPage makeScrollPage(QWidget* parent, int margin = 18, int spacing = 14);

// A scroll area on a transparent background that keeps `column` in its middle, horizontally and,
// while it fits, vertically.
QScrollArea* centredScrollColumn(QWidget* column);

// The white bar across the top of a page, 56 px high with a line under it; its contents go in
// `row`, `leftMargin` from its left edge and 24 px from its right.
struct TitleBar {
    QWidget* bar;
    QHBoxLayout* row;
};
TitleBar makeTitleBar(QWidget* parent, int leftMargin = 24);

// A panel headed by its title (15 px, extra bold), its rows one under the other below it; the panel
// is `parent`'s child, `inner` (named `name`) holds the rows.
struct Section {
    QWidget* panel;
    QWidget* inner;
    QVBoxLayout* rows;
};
Section makeSection(const QString& title, const QString& name, QWidget* parent);

// An icon and a title beside it, the title taking the rest of the row.
QHBoxLayout* iconTitleRow(const QPixmap& icon, QLabel* title);

// A 1 px line in the border colour, across or down.
QFrame* divider(Qt::Orientation orientation, QWidget* parent);

// A widget centred in a new box.
QWidget* centredIn(QWidget* inner, QWidget* parent);

// A panel in the middle of a new box, as wide as the box allows up to `maxWidth`.
QWidget* centredPanel(QWidget* panel, int maxWidth, QWidget* parent);

// The failed-load view of a screen: a centred panel at most 420 px wide with a red error mark,
// the text (grey, centred) and "Thử lại", which calls `retry`. The text label is named
// "loadError" and the button "loadRetry".
QWidget* errorView(const QString& text, std::function<void()> retry, QWidget* parent);

} // namespace quilvo
