/*
 * Shows one plain-text document in a rounded box and lets the user select in it. The selection
 * lives in m_cursor alone: mouse, keys and menu move it and ask for a repaint, and paintEvent
 * draws whatever it then holds. The document is laid out in its own units, which m_scale turns
 * into widget pixels, so widths and mouse points are divided by it and heights multiplied.
 * Measuring, painting and hit testing each call layOut first, because they share that one
 * document.
 */
#include "ui/selectable_text.h"

#include "ui/exact_text.h"
#include "ui/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <cmath>

namespace quilvo {

namespace {
constexpr int padding = 10; // between the box's edge and the text
constexpr qreal radius = 10.0;

// Text to read, as a screen reader knows a label's.
class SelectableTextAccessible : public QAccessibleWidget {
public:
    explicit SelectableTextAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    // The name has to match the meta-object's, namespace included; null for other classes lets Qt
    // go on to its other factories.
    if (className == QLatin1String("quilvo::SelectableText") && object && object->isWidgetType())
        return new SelectableTextAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

SelectableText::SelectableText(QWidget* parent)
    : QWidget(parent)
    , m_cursor(&m_document) {
    // A static initialiser runs once, so the factory is installed with the first box and not again
    // for each further one.
    static const bool accessible = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The document's own margin would add to `padding`, which the size, paint and hit-test code
    // already counts.
    m_document.setDocumentMargin(0);
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    applyFont();
}

void SelectableText::setText(const QString& text) {
    m_document.setPlainText(text);
    // A fresh cursor stands at the start with nothing selected, so no selection carries over from
    // the old text.
    m_cursor = QTextCursor(&m_document);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString SelectableText::selectedText() const {
    return m_cursor.selectedText();
}

void SelectableText::selectAll() {
    m_cursor.select(QTextCursor::Document);
    update();
}

void SelectableText::copy() const {
    // With nothing selected the clipboard keeps what it had.
    if (m_cursor.hasSelection())
        QGuiApplication::clipboard()->setText(m_cursor.selectedText());
}

void SelectableText::applyFont() {
    // Font and scale come as a pair and are replaced together; text set in one font and drawn at
    // another's scale would have the wrong size.
    const ExactFont exact = exactFont(font());
    m_document.setDefaultFont(exact.font);
    m_scale = exact.scale;
    updateGeometry();
}

void SelectableText::layOut(int width) const {
    // A box 300 wide leaves 280 pixels for text: 280 units at scale 1, 560 at scale 0.5. The lower
    // bound matters for a box narrower than its two paddings, since QTextDocument takes a negative
    // width as no width at all and would stop wrapping.
    m_document.setTextWidth(std::max(1.0, (width - 2 * padding) / m_scale));
}

int SelectableText::heightForWidth(int width) const {
    layOut(width);
    // At least one line of the font is counted. Two lines of 20 units at scale 0.5 give 20 pixels,
    // and 40 with the padding; rounding up keeps the last row of pixels from being cut off.
    const qreal lines =
        std::max(m_document.size().height(), QFontMetricsF(m_document.defaultFont()).height());
    return int(std::ceil(lines * m_scale)) + 2 * padding;
}

QSize SelectableText::sizeHint() const {
    return {300, heightForWidth(300)};
}

QSize SelectableText::minimumSizeHint() const {
    // Room for a single line, whatever the text's length.
    return {60, int(std::ceil(QFontMetricsF(m_document.defaultFont()).height() * m_scale)) + 2 * padding};
}

void SelectableText::changeEvent(QEvent* event) {
    // The document keeps a font of its own and would not follow the widget's without this.
    if (event->type() == QEvent::FontChange)
        applyFont();
    QWidget::changeEvent(event);
}

void SelectableText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const qreal edge = focused ? 2.0 : 1.0;
    QPainterPath box;
    // A stroke is centred on its path, so the box shrinks by half the pen: 1 pixel when focused,
    // 0.5 otherwise. The outer half would be clipped at the widget's edge without it.
    box.addRoundedRect(QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), radius, radius);
    painter.fillPath(box, colors::hoverGrey);
    painter.setPen(QPen(focused ? colors::focusRing : colors::border, edge));
    painter.drawPath(box);

    // The last layout may have been for another width, such as the 300 that sizeHint asks about.
    layOut(width());
    // Moved before scaling, so that the padding stays in widget pixels; positionAt undoes the two
    // in the opposite order.
    painter.translate(padding, padding);
    painter.scale(m_scale, m_scale);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    if (m_cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_cursor;
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    m_document.documentLayout()->draw(&painter, context);
}

int SelectableText::positionAt(const QPointF& point) const {
    layOut(width());
    // At scale 0.5 the widget point (50, 30) becomes (80, 40) in the document.
    const QPointF inText = (point - QPointF(padding, padding)) / m_scale;
    // A fuzzy hit takes the nearest position for a point beside the text; -1, for no hit, becomes
    // the start.
    return std::max(0, m_document.documentLayout()->hitTest(inText, Qt::FuzzyHit));
}

void SelectableText::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Shift leaves the anchor where it was and stretches the selection to the click; a plain click
    // moves both ends there and so clears it.
    m_cursor.setPosition(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier
                                                            ? QTextCursor::KeepAnchor
                                                            : QTextCursor::MoveAnchor);
    update();
}

void SelectableText::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The anchor stays where the press put it, so a drag selects from there in either direction.
    m_cursor.setPosition(positionAt(event->position()), QTextCursor::KeepAnchor);
    update();
}

void SelectableText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        selectAll(); // one double click takes the whole text, as a key is copied whole
}

void SelectableText::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const QTextCursor::MoveMode mode = extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor::MoveOperation move = QTextCursor::NoMove;
    switch (event->key()) {
    case Qt::Key_Left:
        move = QTextCursor::Left;
        break;
    case Qt::Key_Right:
        move = QTextCursor::Right;
        break;
    case Qt::Key_Home:
        // Home and End go to the ends of the whole text, not of the wrapped line.
        move = QTextCursor::Start;
        break;
    case Qt::Key_End:
        move = QTextCursor::End;
        break;
    default:
        return QWidget::keyPressEvent(event); // Tab, Enter, Escape go on
    }
    m_cursor.movePosition(move, mode);
    update();
}

void SelectableText::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copyAction = menu->addAction(QStringLiteral("Sao chép"), this, &SelectableText::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(m_cursor.hasSelection());
    menu->addAction(QStringLiteral("Chọn tất cả"), this, &SelectableText::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu->popup(event->globalPos());
}

void SelectableText::focusInEvent(QFocusEvent* event) {
    // The border's width and colour depend on the focus, so gaining or losing it needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void SelectableText::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

} // namespace quilvo
