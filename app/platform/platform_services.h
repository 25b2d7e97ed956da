#pragma once

namespace quilvo {

class Clipboard;
class DesktopNotifier;
class FeedbackSignal;
class SaveFileDialog;
class UrlLauncher;
class VideoFrames;
class VideoPlayerFactory;

// The host's implementations of the platform facilities. The host owns them for the life of
// the window; tests pass fakes. A missing one (null) means the platform does not offer it.
struct PlatformServices {
    FeedbackSignal* feedbackSignal = nullptr;
    SaveFileDialog* saveFileDialog = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    Clipboard* clipboard = nullptr;
    VideoPlayerFactory* videoPlayers = nullptr;
    VideoFrames* videoFrames = nullptr;
    DesktopNotifier* notifier = nullptr;
};

} // namespace quilvo
