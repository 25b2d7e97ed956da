#pragma once

#include "core/user_facing_error.h"
#include "platform/clipboard.h"
#include "platform/desktop_notifier.h"
#include "platform/save_file_dialog.h"
#include "platform/url_launcher.h"
#include "platform/video_player.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// Stand-ins for the host's address launcher, clipboard, save dialog and video players, which
// remember what they were asked.
namespace quilvo::test {

// Whether it can open an address and whether opening works are the test's to say.
class FakeLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override {
        asked << url.toString();
        return allowed;
    }
    bool launch(const QUrl& url, Mode mode) override {
        opened << url.toString();
        modes << mode;
        return opens;
    }
    bool allowed = true; // canLaunch's answer
    bool opens = true;   // launch's answer
    QStringList asked, opened;
    QList<Mode> modes;
};

class FakeClipboard : public Clipboard {
public:
    void setText(const QString& value) override { text = value; }
    QString text;
};

class FakeSaveDialog : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) override {
        asked << suggestedName;
        co_return answer;
    }
    std::optional<QString> answer;
    QStringList asked;
};

// A player that finishes starting when told to, and remembers what it was asked.
class FakePlayer : public VideoPlayer {
public:
    explicit FakePlayer(int* alive)
        : m_alive(alive) {
        ++*m_alive;
    }
    ~FakePlayer() override {
        --*m_alive;
        if (picture && !picture->parent())
            delete picture;
        if (m_ready && !m_ready->future().isFinished()) {
            m_ready->setException(std::make_exception_ptr(UserFacingError(QStringLiteral("closed"))));
            m_ready->finish();
        }
    }
    QCoro::Task<> initialise() override {
        m_ready.emplace();
        m_ready->start();
        co_await m_ready->future();
    }
    // Fails as the program's player does: with a text written for the user.
    void finish(const char* failure = nullptr) {
        if (failure)
            m_ready->setException(std::make_exception_ptr(UserFacingError(QString::fromUtf8(failure))));
        m_ready->finish();
    }
    void play() override { ++plays, playing = true; }
    void pause() override { playing = false; }
    bool isPlaying() const override { return playing; }
    void setEndedHandler(std::function<void()> handler) override { ended = std::move(handler); }
    QWidget* pictureView() override { return picture; }
    QImage firstPicture() const override { return first; }
    // Playback reached the end of the video.
    void reachEnd() {
        playing = false;
        ended();
    }

    int plays = 0;
    bool playing = false;
    std::function<void()> ended;
    QPointer<QWidget> picture = new QWidget;
    QImage first; // the first picture shown, as the test says

private:
    int* m_alive;
    std::optional<QPromise<void>> m_ready;
};

class FakePlayers : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> create(const QUrl& address, const RequestHeaders& headers) override {
        addresses << address.toString();
        lastHeaders = headers;
        auto player = std::make_unique<FakePlayer>(&alive);
        last = player.get();
        return player;
    }
    QStringList addresses;
    RequestHeaders lastHeaders;
    FakePlayer* last = nullptr;
    int alive = 0;
};

// Remembers each notification as "title | body" with its activation, and the attention asked for.
class FakeNotifier : public DesktopNotifier {
public:
    void notify(const QString& title, const QString& body, std::function<void()> activated) override {
        shown << title + QStringLiteral(" | ") + body;
        activations.push_back(std::move(activated));
    }
    void requestAttention() override { ++attention; }
    QStringList shown;
    std::vector<std::function<void()>> activations;
    int attention = 0;
};

} // namespace quilvo::test
