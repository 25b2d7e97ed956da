#pragma once

#include "core/timings.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <stdexcept>

namespace quilvo {

class ConnectivityMonitor;
class SaveFileDialog;

// A save that ended without the video on disk (a cancelled dialog is not one); its message has
// been given already.
class VideoNotSaved : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a video comes from and how to ask where it goes.
struct VideoSave {
    QString address;
    QString cookie;
    Millis limit{};
    SaveFileDialog* dialogs = nullptr;
    // Given the video's first bytes (at most `startBytes`) once it has arrived whole, before the
    // user is asked where it goes: its poster needs no fetch of its own.
    std::function<void(QByteArray)> arrived = {};
    qint64 startBytes = 4 * 1024 * 1024;
};

// Saves a video: downloads it, asks where, writes it; every step's message goes to `say`. Fails
// with VideoNotSaved, after saying why, when the video could not be fetched or written.
QCoro::Task<> saveVideo(VideoSave save, std::function<void(const QString&)> say);

// Saves the video now, or, while the service does not answer, queues the save with the monitor
// to run once it does. Each step's message goes to `say`, which gives false once whoever asked
// has gone; a queued save replayed after that tells the monitor's message sink instead. Gives
// whether the save was queued (false too when it ran now and failed: that was said already).
QCoro::Task<bool> saveVideoOrQueue(ConnectivityMonitor& monitor, VideoSave save,
                                   std::function<bool(const QString&)> say);

} // namespace quilvo
