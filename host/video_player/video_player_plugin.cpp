#include "video_player/video_player_plugin.h"

#include "video_player/qt_video_frames.h"
#include "video_player/qt_video_player.h"

quilvo::VideoPlayer* quilvo_create_video_player(const QUrl& address, const quilvo::RequestHeaders& headers) {
    return new quilvo::QtVideoPlayer(address, headers);
}

quilvo::VideoFrames* quilvo_create_video_frames() {
    return new quilvo::QtVideoFrames;
}
