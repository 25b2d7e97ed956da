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

    QtVideoPlayer(QUrl address, RequestHeaders headers);
    ~QtVideoPlayer() override;

    QCoro::Task<> initialise() override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    void setEndedHandler(std::function<void()> ended) override { m_ended = std::move(ended); }
    QWidget* pictureView() override;
    QImage firstPicture() const override { return m_firstPicture; }

    // The frames as they are played; the picture view shows them.
    QVideoSink* videoSink() { return &m_frames; }

private:
    void onHeaders();
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void failInitialise(const QString& text);
    void succeed();

    QUrl m_address;
    RequestHeaders m_headers;
    QNetworkAccessManager m_network;
    QAudioOutput m_audio; // before the player, which uses them until it goes
    QVideoSink m_frames;
    QMediaPlayer m_player;
    QPointer<VideoPicture> m_picture;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<SeekableReply> m_seekable; // what the player reads where it must seek
    bool m_handedOver = false;
    std::optional<QPromise<void>> m_ready;
    std::function<void()> m_ended;
    QImage m_firstPicture;
    bool m_firstPicturePending = false; // a conversion is queued
};

} // namespace quilvo
