#pragma once

#include "service/profile_record.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace quilvo {

class Session;
class UrlLauncher;

// The "Tài khoản" tab. Signed out: how to sign in, with the way to the sign-in screen and to the
// web login page. Signed in: the profile from fetchMe (name, e-mail, balance, referral data), the
// developer keys page, the web site and sign-out. An expired session shows the signed-out view
// with its own title; the stored cookie stays.
class AccountTab : public QWidget {
    Q_OBJECT
public:
    // The load's views by their common names, and the two of a missing session.
    enum class View { busy, error, shown, signedOut, expired };

    AccountTab(Session& session, UrlLauncher* launcher, QString webSiteUrl, QWidget* parent = nullptr);

    View view() const { return m_view; }
    // Loads the profile again ("Thử lại").
    void reload();

signals:
    void viewChanged(AccountTab::View view);
    // "API key cho dev": the home shell pushes the keys page.
    void openApiKeys();
    // The user wants to sign out ("Đăng xuất").
    void signOutRequested();
    // The user wants to sign in (the signed-out and expired views).
    void signInRequested();

private:
    QCoro::Task<> loadProfile(int generation);
    void setContent(QWidget* content, View view);
    void showSignedOut(const QString& title, View view);
    void showProfile(const ProfileRecord& profile);
    void showError(const QString& text);

    Session& m_session;
    UrlLauncher* m_launcher;
    QString m_webSiteUrl;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    View m_view = View::signedOut;
    int m_loads = 0;
};

} // namespace quilvo
