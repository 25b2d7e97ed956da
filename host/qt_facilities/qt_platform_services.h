/*
 * Builds the platform facilities and lends them out as raw pointers. The notifier is picked at
 * compile time, the tray on Windows and the desktop's notification service elsewhere, and held
 * through their common interface. The pointers are good only while this object lives.
 */
#pragma once

#include "platform/platform_services.h"
#include "qt_facilities/qt_clipboard.h"
#include "qt_facilities/qt_feedback_signal.h"
#include "qt_facilities/qt_save_file_dialog.h"
#include "qt_facilities/qt_url_launcher.h"
#include "qt_facilities/qt_video_player_factory.h"
#include "qt_facilities/tray_notifier.h"

#include <memory>
#ifndef Q_OS_WIN
#include "qt_facilities/freedesktop_notifier.h"
#endif

namespace quilvo {

// The host's implementations of the platform facilities, alive as long as the window.
class QtPlatformServices {
public:
    // `videoPlayerPlugin`: the video player library's path without its suffix.
    QtPlatformServices(QWidget* window, const QString& videoPlayerPlugin)
        : m_saveFileDialog(window)
        , m_videoPlayers(videoPlayerPlugin) {
#ifdef Q_OS_WIN
        m_notifier = std::make_unique<TrayNotifier>(window);
#else
        m_notifier = std::make_unique<FreedesktopNotifier>(window);
#endif
    }

    PlatformServices services() {
        // m_videoPlayers is passed twice because it is both the player factory and the source of
        // first frames, so the two share one loaded library.
        return PlatformServices{&m_feedback,     &m_saveFileDialog, &m_urlLauncher,  &m_clipboard,
                                &m_videoPlayers, &m_videoPlayers,   m_notifier.get()};
    }

private:
    QtFeedbackSignal m_feedback;
    QtSaveFileDialog m_saveFileDialog;
    QtUrlLauncher m_urlLauncher;
    QtClipboard m_clipboard;
    QtVideoPlayerFactory m_videoPlayers;
    std::unique_ptr<DesktopNotifier> m_notifier;
};

} // namespace quilvo
