#include "ui/page_parts.h"

#include "ui/elided_text.h"
#include "ui/exact_text.h"
#include "ui/frame_roles.h"
#include "ui/icons.h"
#include "ui/panel.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quilvo {

namespace {
// An error text longer than this is cut; real ones take two or three lines.
constexpr int maxErrorLines = 12;
} // namespace

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new ExactLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

TitleBar makeTitleBar(QWidget* parent, int leftMargin) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("headerBar")); // the theme draws it
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(leftMargin, 0, 24, 0);
    return {bar, row};
}

Section makeSection(const QString& title, const QString& name, QWidget* parent) {
    auto* inner = new QWidget;
    inner->setObjectName(name);
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(plainLabel(title, themeFont(15, QFont::ExtraBold), inner));
    return {new Panel(inner, 18, parent), inner, rows};
}

QHBoxLayout* iconTitleRow(const QPixmap& icon, QLabel* title) {
    auto* row = new QHBoxLayout;
    auto* mark = new QLabel(title->parentWidget());
    mark->setPixmap(icon);
    row->addWidget(mark);
    row->addWidget(title, 1);
    return row;
}

QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    installFrameRoles();
    auto* line = new QFrame(parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors::border.name()));
    return line;
}

QWidget* centredIn(QWidget* inner, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

ScrollPage makeScrollPage(QWidget* parent, int margin, int spacing) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    area->setWidget(page);
    area->viewport()->setAutoFillBackground(false);
    // Not a stop of its own: Tab goes to the controls on the page and scrolls them into view.
    area->setFocusPolicy(Qt::NoFocus);
    return {area, column};
}

QWidget* errorView(const QString& text, std::function<void()> retry, QWidget* parent) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* icon = new QLabel(inner);
    icon->setPixmap(iconPixmap(QStringLiteral("error"), colors::error, 34));
    icon->setAccessibleName(QStringLiteral("Lỗi"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* message = new ElidedText(text, maxErrorLines, 1.5, inner);
    message->setFont(themeFont(13));
    message->setObjectName(QStringLiteral("loadError"));
    message->setAlignment(Qt::AlignHCenter);
    setTextColor(message, colors::secondaryText);
    column->addWidget(message);
    auto* again = new QPushButton(themedIcon(QStringLiteral("refresh"), colors::accent, 18),
                                  QStringLiteral("Thử lại"), inner);
    again->setObjectName(QStringLiteral("loadRetry"));
    QObject::connect(again, &QPushButton::clicked, again, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    column->addWidget(again, 0, Qt::AlignHCenter);

    return centredPanel(new Panel(inner, 24), 420, parent);
}

QScrollArea* centredScrollColumn(QWidget* column) {
    auto* centre = new QWidget;
    auto* centring = new QVBoxLayout(centre);
    // Centred by stretches rather than by an alignment flag: an aligned widget gets its size hint's
    // height, which is too short once its wrapped texts know their real width.
    auto* middle = new QHBoxLayout;
    middle->addStretch();
    middle->addWidget(column);
    middle->addStretch();
    centring->addStretch();
    centring->addLayout(middle);
    centring->addStretch();
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(centre);
    area->viewport()->setAutoFillBackground(false);
    // The keyboard goes to the controls in the column, not to the area around them.
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

QWidget* centredPanel(QWidget* panel, int maxWidth, QWidget* parent) {
    panel->setMaximumWidth(maxWidth);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* box = new QWidget(parent);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(24, 24, 24, 24);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(panel, 100);
    row->addStretch(1);
    rows->addStretch();
    rows->addLayout(row);
    rows->addStretch();
    return box;
}

} // namespace quilvo
