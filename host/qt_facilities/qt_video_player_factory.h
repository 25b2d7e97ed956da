#pragma once

#include "platform/video_player.h"

#include <QLibrary>
#include <QString>

namespace quilvo {

// Makes video players from the plug-in library at `pluginPath` (without its suffix), loaded when
// the first player is made and kept for the life of the process. When it cannot be loaded, the
// players it makes fail their initialisation with the reason.
class QtVideoPlayerFactory : public VideoPlayerFactory {
public:
    explicit QtVideoPlayerFactory(const QString& pluginPath);

    std::unique_ptr<VideoPlayer> create(const QUrl& address, const RequestHeaders& headers) override;
    bool loaded() const { return m_library.isLoaded(); }

private:
    QLibrary m_library;
};

} // namespace quilvo
