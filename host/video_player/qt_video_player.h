#pragma once

#include "platform/video_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPromise>
#include <QVideoSink>
#include <memory>

class QNetworkReply;

namespace quilvo {

class SeekableReply;
class VideoPicture;

// Plays a network video with request headers. The request is made here, and only a reply with a
// success status is handed to the media player: it plays progressively from the open reply (on
// Windows through a seekable device filled from it).
// (Handed a refused reply, the player would keep loading forever without an error.)
class QtVideoPlayer : public VideoPlayer {
public:
    // How far the reply may read ahead of the player.
    static constexpr qint64 readAhead = 4 * 1024 * 1024;
    // How long a closed player's parts are left paused before they are released (see the
    // destructor).
    static constexpr int releaseDelayMs = 100;

    QtVideoPlayer(QUrl address, RequestHeaders headers);
    // Returns at once: the connection goes now, the media player is paused and released a moment
    // later, when its renderer no longer waits for this thread (stopped while it waits, GStreamer
    // holds this thread up to 300 ms, and a stop() a second more to show the first frame again).
    ~QtVideoPlayer() override;

    QCoro::Task<> initialise() override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    void setEndedHandler(std::function<void()> ended) override { m_ended = std::move(ended); }
    QWidget* pictureView() override;
    QImage firstPicture() const override { return m_firstPicture; }

    // The frames as they are played; the picture view shows them.
    QVideoSink* videoSink() { return &m_parts->frames; }

private:
    // What plays and what it reads from: it outlives the player object for its release.
    // (Its connection goes at once, with this object.)
    struct Parts : QObject {
        QAudioOutput audio; // before the player, which uses them until it goes
        QVideoSink frames;
        QMediaPlayer player;
        std::unique_ptr<SeekableReply> seekable; // what the player reads where it must seek
        ~Parts() override;
    };

    void onHeaders();
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void failInitialise(const QString& text);
    void succeed();

    QUrl m_address;
    RequestHeaders m_headers;
    QNetworkAccessManager m_network;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<Parts> m_parts;
    // The context of every connection made here, so that none outlives this object.
    QObject m_own;
    QPointer<VideoPicture> m_picture;
    bool m_handedOver = false;
    std::optional<QPromise<void>> m_ready;
    std::function<void()> m_ended;
    QImage m_firstPicture;
    bool m_firstPicturePending = false; // a conversion is queued
};

} // namespace quilvo
