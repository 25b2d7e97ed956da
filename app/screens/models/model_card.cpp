/*
 * Turns a model record into a clickable card. The constructor builds the child widgets once from
 * the stored record, and no later code here rebuilds them. pillRow picks the pills and their order
 * for both the visible line and the accessible description, while pillCount counts without the cap
 * so the line knows how many are left out. paintEvent draws only the background and border from
 * the button's current state; the texts are child widgets on top of it.
 */
#include "screens/models/model_card.h"

#include "ui/elided_text.h"
#include "ui/exact_text.h"
#include "ui/pill.h"
#include "ui/pill_line.h"
#include "ui/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quilvo {

namespace {

constexpr qreal pausedOpacity = 0.55;

QLabel* plainLabel(const QString& text, QWidget* parent) {
    return new ExactLabel(text, parent);
}

} // namespace

QString ModelCard::cardTitle(const ModelRecord& model) {
    return model.title.isEmpty() ? QStringLiteral("(không có tên)") : model.title;
}

ModelCard::ModelCard(ModelRecord model, QWidget* parent)
    : QAbstractButton(parent)
    , m_model(std::move(model)) {
    setObjectName(QStringLiteral("modelCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Has Qt repaint the card when the pointer enters or leaves; paintEvent picks the hover fill
    // from underMouse().
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the grid gives the size
    // Read from m_model, as the model parameter has already been moved from.
    setAccessibleName(cardTitle(m_model));
    // Joined with commas in the card's order: cost, pills, then the description if there is one,
    // such as "5 credit, Tạm tắt, ...".
    QStringList description{QString::number(m_model.cost) + QStringLiteral(" credit")};
    description += pillTexts();
    if (!m_model.desc.isEmpty())
        description << m_model.desc;
    setAccessibleDescription(description.join(QStringLiteral(", ")));

    // The content only shows; the card takes every press.
    auto* content = new QWidget(this);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 16, 18, 14);
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // One line; a title longer than the room beside the cost ends in "…".
    auto* title = new ElidedText(cardTitle(m_model), 1, 1.25, content);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setFont(themeFont(15.5, QFont::Bold));
    QPalette strong = title->palette();
    strong.setColor(QPalette::WindowText, colors::strongText);
    title->setPalette(strong);
    // The width hint is ignored, so a long title cannot widen the row; it gets what the cost pill
    // leaves.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Measured after the font is set, since the line height depends on it.
    title->setFixedHeight(title->heightForWidth(1000));
    titleRow->addWidget(title, 1);
    auto* cost =
        new Pill(QString::number(m_model.cost) + QStringLiteral(" credit"), colors::accent, true, content);
    cost->setObjectName(QStringLiteral("costPill"));
    titleRow->addWidget(cost, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    if (!m_model.desc.isEmpty()) {
        auto* desc = new ElidedText(m_model.desc, 3, 1.5, content);
        desc->setObjectName(QStringLiteral("cardDescription"));
        desc->setFont(themeFont(13));
        QPalette grey = desc->palette();
        grey.setColor(QPalette::WindowText, colors::secondaryText);
        desc->setPalette(grey);
        desc->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        column->addWidget(desc, 1);
    } else {
        // Takes the spare height in place of the description, so the pills and the hint stay at
        // the bottom.
        column->addStretch(1);
    }

    // One line of pills, "+N" for those it has no room for: the pill lines of cards side by side
    // stand at the same height.
    const QList<std::pair<QString, QColor>> pills = pillRow();
    if (!pills.isEmpty()) {
        // The second argument is the number of pills cut by the cap: a paused model with a label,
        // an engine and 20 categories has 23 pills, 12 of them in the list, so 11 are passed.
        auto* row = new PillLine(pills, pillCount() - pills.size(), 8, content);
        row->setObjectName(QStringLiteral("pillRow"));
        column->addWidget(row);
    }

    auto* hint = plainLabel(QStringLiteral("Bấm để tạo video →"), content);
    hint->setFont(themeFont(12, QFont::DemiBold));
    setTextColor(hint, colors::accent);
    column->addWidget(hint, 0, Qt::AlignRight);

    if (!m_model.active) {
        // Set on the card itself, so the children fade with it; opacity() reads the value back
        // from this effect.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(pausedOpacity);
        setGraphicsEffect(fade);
    }
}

QList<std::pair<QString, QColor>> ModelCard::pillRow() const {
    QList<std::pair<QString, QColor>> pills;
    if (!m_model.active)
        pills.append({QStringLiteral("Tạm tắt"), colors::error});
    if (!m_model.label.isEmpty())
        pills.append({m_model.label, colors::accent});
    if (!m_model.engine.isEmpty())
        pills.append({m_model.engine, colors::violet});
    // Categories come last and fill what is left up to maxPills: after three other pills, nine
    // fit. The pills above need no check, as they are three at most.
    for (const QString& cat : m_model.cats) {
        if (pills.size() >= maxPills)
            break;
        pills.append({cat, colors::secondaryText});
    }
    return pills;
}

qsizetype ModelCard::pillCount() const {
    return qsizetype(!m_model.active) + qsizetype(!m_model.label.isEmpty()) +
           qsizetype(!m_model.engine.isEmpty()) + m_model.cats.size();
}

QStringList ModelCard::pillTexts() const {
    QStringList texts;
    for (const auto& pill : pillRow())
        texts << pill.first;
    return texts;
}

qreal ModelCard::opacity() const {
    // An active model's card has no effect; the cast then gives null and the card counts as fully
    // opaque.
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void ModelCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so the 1 px border, centred on the path, covers whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    // Pressed wins over hovered, as the pointer is usually over the card during a press.
    const QColor fill = isDown() ? colors::accentPale : underMouse() ? colors::hoverGrey : QColor(Qt::white);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(hasFocus() ? colors::focusRing : colors::border, hasFocus() ? 2 : 1));
    painter.drawPath(shape);
}

void ModelCard::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own; Enter opens the card too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Shows the pressed look briefly before the click is emitted. The base class is skipped,
        // so Enter is not passed on to the parent.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace quilvo
