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
    // Qt's player on Linux is GStreamer's: its gst_init() (the registry, which a first run builds
    // by loading every plug-in it has) and the first load of the plug-ins a video needs are what
    // take the time; done here, they are done once for the process. Where the library is not
    // there (another backend, another system), there is nothing to prepare.
    QLibrary gstreamer(QStringLiteral("gstreamer-1.0"), 0);
    using InitCheck = int (*)(int*, char***, void**);
    using LoadPlugin = void* (*)(const char*);
    using Unref = void (*)(void*);
    const auto init = reinterpret_cast<InitCheck>(gstreamer.resolve("gst_init_check"));
    if (!init || !init(nullptr, nullptr, nullptr))
        return;
    const auto load = reinterpret_cast<LoadPlugin>(gstreamer.resolve("gst_plugin_load_by_name"));
    const auto unref = reinterpret_cast<Unref>(gstreamer.resolve("gst_object_unref"));
    if (!load || !unref)
        return;
    // What playing an MP4 (H.264) takes; a plug-in once loaded stays loaded.
    for (const char* plugin : {"coreelements", "typefindfunctions", "playback", "isomp4", "videoparsersbad",
                               "libav", "videoconvertscale", "videoconvert", "videoscale", "app"})
        if (void* loaded = load(plugin))
            unref(loaded);
}
