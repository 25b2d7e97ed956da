#include "service/video_save.h"

#include "core/logging.h"
#include "core/user_facing_error.h"
#include "platform/save_file_dialog.h"
#include "service/connectivity_monitor.h"
#include "service/video_download.h"

#include <QUrl>
#include <memory>

namespace quilvo {

QCoro::Task<> saveVideo(VideoSave save, std::function<void(const QString&)> say) {
    const QUrl url(save.address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw VideoNotSaved("not a valid address");
    say(QStringLiteral("Đang tải video…"));
    QString failure;
    try {
        DownloadedVideo video = co_await downloadVideo(url, save.cookie, save.limit);
        if (video.status != 200 || video.bytes == 0) {
            failure = QStringLiteral("Tải thất bại (HTTP %1)").arg(video.status);
        } else {
            if (save.arrived && video.file->seek(0))
                save.arrived(video.file->read(save.startBytes));
            if (!save.dialogs)
                throw UserFacingError(QStringLiteral("máy này không có hộp thoại lưu tệp"));
            const std::optional<QString> path =
                co_await save.dialogs->askSavePath(QStringLiteral("quilvo-video.mp4"));
            if (!path)
                co_return; // cancelled: the downloaded bytes go with the temporary file
            saveDownloadedVideo(*video.file, *path);
            say(QStringLiteral("Đã tải xong ✓"));
            co_return;
        }
    } catch (...) {
        failure = QStringLiteral("Lỗi tải: ") + userFacingText(std::current_exception(), lcService());
    }
    // Told, then failed: a replayed save that saved nothing is not counted as done.
    say(failure);
    throw VideoNotSaved(failure.toStdString());
}

QCoro::Task<bool> saveVideoOrQueue(ConnectivityMonitor& monitor, VideoSave save,
                                   std::function<bool(const QString&)> say) {
    // Set once the monitor has queued the save: a replay after the asker has gone still tells the
    // user, through the window's message bar.
    auto replayed = std::make_shared<bool>(false);
    ConnectivityMonitor* sink = &monitor;
    auto tell = [say, replayed, sink](const QString& text) {
        if (!say(text) && *replayed)
            sink->showMessage(text);
    };
    // Named, not a temporary inside the co_await: GCC 12 may destroy such a temporary twice.
    ConnectivityMonitor::Action action = [save, tell] { return saveVideo(save, tell); };
    bool ranNow = false;
    try {
        ranNow = co_await monitor.runOrQueue(std::move(action));
    } catch (const VideoNotSaved&) {
        co_return false; // its message is shown already
    }
    *replayed = !ranNow;
    co_return !ranNow;
}

} // namespace quilvo
