#pragma once

#include "screens/common/load_view.h"
#include "service/api_key_record.h"
#include "ui/covering_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quilvo {

class PullToRefresh;
class SelectableText;
class BusyButton;
class KeyList;
class Session;

// "API key cho dev": a full page over the home shell with a back control. Lists the user's keys,
// creates one with an optional name and a rate limit (its full text shown once, above the form,
// while the page is open), and revokes keys after a confirmation. Escape goes back.
class ApiKeysPage : public CoveringPage {
    Q_OBJECT
public:
    static constexpr int maxNameLength = 40;

    explicit ApiKeysPage(Session& session, QWidget* parent = nullptr);

    // What the keys list shows.
    LoadView view() const;
    const std::vector<ApiKeyRecord>& keys() const;
    bool creating() const { return m_creating; }
    int rateLimit() const;
    // The full text of the key created last while the page is open; empty before that.
    QString newKey() const { return m_newKey; }

    void reload();
    void create();
    // Asks first; revokes only when confirmed.
    void revoke(const QString& keyId);

signals:
    void back();
    void viewChanged(quilvo::LoadView view);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The page's parts, top to bottom.
    QWidget* titleBar();
    QWidget* newKeyPanel(QWidget* page);
    QWidget* createForm(QWidget* page);
    QWidget* keysSection(QWidget* page);
    QWidget* footnote(QWidget* page);

    QCoro::Task<> createKey(QString name, int limit);
    QCoro::Task<> deleteKey(QString keyId);
    void setCreating(bool creating);
    void showNewKey(const QString& key);
    void say(const QString& text);

    Session& m_session;
    bool m_creating = false;
    QString m_newKey;

    QWidget* m_newKeyPanel = nullptr;
    SelectableText* m_newKeyText = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_limit = nullptr;
    BusyButton* m_create = nullptr;
    KeyList* m_list = nullptr;
    PullToRefresh* m_pull = nullptr;
};

} // namespace quilvo
