#pragma once

// The video player plug-in: the Qt Multimedia player in a library of its own, loaded on first use,
// so that no sound or codec library is loaded before a video is played.

#include "platform/video_frames.h"
#include "platform/video_player.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#define QUILVO_PLUGIN_ENTRY extern "C" __declspec(dllexport)
#else
#define QUILVO_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))
#endif

// Makes a player; the caller owns it (delete through VideoPlayer's virtual destructor).
using CreateVideoPlayerFunction = quilvo::VideoPlayer* (*)(const QUrl& address,
                                                           const quilvo::RequestHeaders& headers);
inline constexpr const char* createVideoPlayerSymbol = "quilvo_create_video_player";

QUILVO_PLUGIN_ENTRY quilvo::VideoPlayer* quilvo_create_video_player(const QUrl& address,
                                                                    const quilvo::RequestHeaders& headers);

// Makes the poster maker; the caller owns it.
using CreateVideoFramesFunction = quilvo::VideoFrames* (*)();
inline constexpr const char* createVideoFramesSymbol = "quilvo_create_video_frames";

QUILVO_PLUGIN_ENTRY quilvo::VideoFrames* quilvo_create_video_frames();

// Starts the media framework under the player (its plug-in registry, which a first run builds by
// loading every codec library it has): slow, and safe from any thread. Called on a worker thread,
// so that the first player or poster does not stop the window for it.
using PrepareVideoBackendFunction = void (*)();
inline constexpr const char* prepareVideoBackendSymbol = "quilvo_prepare_video_backend";

QUILVO_PLUGIN_ENTRY void quilvo_prepare_video_backend();
