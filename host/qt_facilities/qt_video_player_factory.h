#pragma once

#include "platform/video_frames.h"
#include "platform/video_player.h"

#include <QFuture>
#include <QLibrary>
#include <QString>
#include <memory>

namespace quilvo {

// Makes video players from the plug-in library at `pluginPath` (without its suffix), loaded when
// the first player is made and kept for the life of the process. When it cannot be loaded, the
// players it makes fail their initialisation with the reason. Posters come from the same library.
// The media framework under it is started on a worker thread, ahead of the first player when
// asked to prepare, and always before the first poster.
class QtVideoPlayerFactory : public VideoPlayerFactory, public VideoFrames {
public:
    explicit QtVideoPlayerFactory(const QString& pluginPath);
    ~QtVideoPlayerFactory() override;

    std::unique_ptr<VideoPlayer> create(const QUrl& address, const RequestHeaders& headers) override;
    QCoro::Task<QImage> firstFrame(QByteArray start) override;
    void prepare() override;
    QCoro::Task<> prepared() override;
    bool loaded() const { return m_library.isLoaded(); }

private:
    QLibrary m_library;
    QFuture<void> m_prepared;              // the media framework's start, once asked for
    std::unique_ptr<VideoFrames> m_frames; // the library's, once made
};

} // namespace quilvo
