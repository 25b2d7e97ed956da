/*
 * Lists the user's API keys as rows in a lazily filled grid, on top of the shared load page. The
 * constructor starts the first load; fetch() awaits the records and hands back a closure, which
 * the base page runs to store them in m_keys and build the view. A press on a row's button only
 * emits revokeRequested with that key's id, so whoever listens has to do the revoking and call for
 * a new load.
 */
#include "screens/api_keys/key_list.h"

#include "service/api_client.h"
#include "ui/icon_button.h"
#include "ui/lazy_grid.h"
#include "ui/page_parts.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quilvo {

KeyList::KeyList(Session& session, QWidget* parent)
    : ServiceLoadPage(LoadRules{.overlap = LoadRules::Overlap::lastAnswer, .observed = false}, session,
                      parent) {
    // Started here and not in the base constructor: a load calls the virtual makeBusyView() and
    // fetch(), which reach this class's versions only once the base part is built.
    start();
}

QCoro::Task<ServiceLoadPage::Show> KeyList::fetch(const ApiClient& client) {
    // No keys are held while a load runs.
    m_keys.clear();
    // After this await the coroutine itself touches no member, as the page may be gone by then.
    // The closure does use `this`, but the base runs it only after checking that the page still
    // exists.
    std::vector<ApiKeyRecord> keys = co_await client.listKeys();
    co_return [this, keys = std::move(keys)]() mutable -> QWidget* {
        // The closure gives its records away, which is why it is mutable; it is meant to run once.
        m_keys = std::move(keys);
        if (m_keys.empty()) {
            answerIsEmpty();
            return greyText(QStringLiteral("Chưa có key nào."));
        }
        // Rows are made as they come near the screen: an answer may list thousands of keys.
        auto* list = new LazyGrid(8);
        list->setObjectName(QStringLiteral("keyList"));
        list->setAccessibleName(QStringLiteral("Danh sách key"));
        // Its own copy: a later load replaces the list's keys before this grid is gone.
        list->setItems(m_keys, [this](const ApiKeyRecord& key) { return keyRow(key); });
        return list;
    };
}

QWidget* KeyList::makeBusyView() {
    auto* box = new QWidget;
    auto* row = new QVBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new Spinner(24, 3, colors::accent, box), 0, Qt::AlignHCenter);
    return box;
}

QWidget* KeyList::makeErrorView(const QString& text) {
    return greyText(text);
}

QWidget* KeyList::greyText(const QString& text) {
    auto* label = plainLabel(text, themeFont(13), nullptr);
    label->setObjectName(QStringLiteral("keysMessage"));
    setTextColor(label, colors::secondaryText);
    return label;
}

QWidget* KeyList::keyRow(const ApiKeyRecord& key) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QWidget(cell);
    row->setObjectName(QStringLiteral("keyRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = plainLabel(key.name, themeFont(13.5, QFont::Bold), row);
    name->setObjectName(QStringLiteral("keyName"));
    texts->addWidget(name);
    auto* detail = plainLabel(key.detailLine(), themeFont(12), row);
    detail->setObjectName(QStringLiteral("keyDetail"));
    setTextColor(detail, colors::secondaryText);
    texts->addWidget(detail);
    // The stretch of 1 gives the texts all spare width and keeps the button at the row's far end.
    line->addLayout(texts, 1);
    QToolButton* remove =
        iconButton(QStringLiteral("delete"), colors::error, 22, QStringLiteral("Thu hồi"), row);
    remove->setObjectName(QStringLiteral("revokeKey"));
    // Among several rows, a screen reader says which key.
    remove->setAccessibleName(QStringLiteral("Thu hồi ") + key.name);
    // The id is copied into the handler because `key` is a reference passed for this call, while
    // the button may be pressed much later.
    connect(remove, &QToolButton::clicked, this, [this, id = key.id] { emit revokeRequested(id); });
    line->addWidget(remove);
    column->addWidget(row);
    column->addWidget(divider(Qt::Horizontal, cell));
    return cell;
}

} // namespace quilvo
