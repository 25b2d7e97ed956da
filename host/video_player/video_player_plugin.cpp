#include "video_player/video_player_plugin.h"

#include "video_player/qt_video_frames.h"
#include "video_player/qt_video_player.h"

#include <QLibrary>

quilvo::VideoPlayer* quilvo_create_video_player(const QUrl& address, const quilvo::RequestHeaders& headers) {
    return new quilvo::QtVideoPlayer(address, headers);
}

quilvo::VideoFrames* quilvo_create_video_frames() {
    return new quilvo::QtVideoFrames;
}

void quilvo_prepare_video_backend() {
    // Qt's player on Linux is GStreamer's: its gst_init() is what takes the time, and a second
    // call (Qt's own, when the first player is made) returns at once. Where the library is not
    // there (another backend, another system), there is nothing to prepare.
    QLibrary gstreamer(QStringLiteral("gstreamer-1.0"), 0);
    using InitCheck = int (*)(int*, char***, void**);
    if (const auto init = reinterpret_cast<InitCheck>(gstreamer.resolve("gst_init_check")))
        init(nullptr, nullptr, nullptr);
}
