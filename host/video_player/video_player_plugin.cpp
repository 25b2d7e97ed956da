#include "video_player/video_player_plugin.h"

#include "video_player/qt_video_player.h"

quilvo::VideoPlayer* quilvo_create_video_player(const QUrl& address, const quilvo::RequestHeaders& headers) {
    return new quilvo::QtVideoPlayer(address, headers);
}
