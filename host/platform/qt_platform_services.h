/*
 * Bundles one object per platform facility and hands out their addresses as a PlatformServices.
 * The pointers refer to members of the bundle, so it must stay in place and outlive whoever uses
 * them.
 */
#pragma once

#include "platform/platform_services.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_feedback_signal.h"
#include "platform/qt_save_file_dialog.h"
#include "platform/qt_url_launcher.h"
#include "platform/qt_video_player.h"

namespace quilvo {

// The host's implementations of the platform facilities, alive as long as the window.
class QtPlatformServices {
public:
    explicit QtPlatformServices(QWidget* window)
        : m_saveFileDialog(window) {}

    PlatformServices services() {
        // Positional: the order of these addresses has to match PlatformServices.
        return PlatformServices{&m_feedback, &m_saveFileDialog, &m_urlLauncher, &m_clipboard,
                                &m_videoPlayers};
    }

private:
    QtFeedbackSignal m_feedback;
    QtSaveFileDialog m_saveFileDialog;
    QtUrlLauncher m_urlLauncher;
    QtClipboard m_clipboard;
    QtVideoPlayerFactory m_videoPlayers;
};

} // namespace quilvo
