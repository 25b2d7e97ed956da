#pragma once

#include "service/job_record.h"
#include "ui/covering_page.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quilvo {

class AppContext;
class NavigationRail;
class Session;

// The main window content once signed in or continuing signed out: a navigation rail with the
// four tabs and a refresh button, a header with the tab title and the connectivity dot, and the
// selected tab's page. Only that page exists; a tab change or a refresh creates it anew.
class HomeShell : public QWidget {
    Q_OBJECT
public:
    enum class TabId { models, videos, pricing, account };
    struct Tab {
        TabId id;
        const char* key;
        QString label;
        const char* icon;
    };
    static const std::array<Tab, 4>& tabs();

    HomeShell(AppContext& context, Session& session, QWidget* parent = nullptr);

    int selectedTab() const { return m_selectedTab; }
    int reloadCount() const { return m_reloadCount; }
    QWidget* page() const { return m_page; }

    void selectTab(int index);
    void refresh();
    // The developer keys page, pushed over the whole shell until its back control is used.
    void openApiKeys();
    QWidget* pushedPage() const { return m_pushed; }
    Session& session() const { return m_session; }
    // Brings the window up on "Video của tôi", with a finished job's video playing.
    void showJob(const JobRecord& job);

signals:
    // A page was created with this identity ("models0", "videos3", …).
    void pageCreated(const QString& identity);
    // The user wants to sign out, or to sign in (from the account tab).
    void signOutRequested();
    void signInRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage();
    QWidget* createPage(TabId tab);
    // A watched job ended: the desktop is told when the window is elsewhere. The jobs that end
    // in one list are told together: a few by name, the rest in one summary.
    void tellFinished(const JobRecord& job);
    void tellFinishedTogether();

    AppContext& m_context;
    Session& m_session;
    int m_selectedTab = 0;
    int m_reloadCount = 0;
    NavigationRail* m_rail = nullptr;
    QLabel* m_title = nullptr;
    QVBoxLayout* m_pageArea = nullptr;
    QWidget* m_page = nullptr;
    QPointer<CoveringPage> m_pushed;
    std::vector<JobRecord> m_finishedToTell; // ended in the list just read, told once it is taken in
};

} // namespace quilvo
