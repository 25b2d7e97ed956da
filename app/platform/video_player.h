#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace quilvo {

// Plays one video from a network address. Destroying it releases everything it holds; the
// picture view stays with whoever it was handed to.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    // Completes once the video can be played; fails with a UserFacingError whose text says why.
    // Also fails when the player is destroyed before that.
    virtual QCoro::Task<> initialise() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    // Called when playback reaches the end of the video (it stops there).
    virtual void setEndedHandler(std::function<void()> ended) = 0;
    // The widget the picture is drawn in; the caller may put it in its own layout.
    virtual QWidget* pictureView() = 0;
    // The first picture playback showed; null before it has shown one.
    virtual QImage firstPicture() const { return {}; }
};

using RequestHeaders = QList<std::pair<QByteArray, QByteArray>>;

class VideoPlayerFactory {
public:
    virtual ~VideoPlayerFactory() = default;
    // The request for the video carries exactly these headers.
    virtual std::unique_ptr<VideoPlayer> create(const QUrl& address, const RequestHeaders& headers) = 0;
    // Starts what players need in the background, ahead of the first one, so that making it does
    // not stop the window. Nothing by default.
    virtual void prepare() {}
    // Prepares (as above) and ends once that is done: a player made after it starts without the
    // media framework's own start on this thread.
    virtual QCoro::Task<> prepared() {
        prepare();
        co_return;
    }
};

} // namespace quilvo
