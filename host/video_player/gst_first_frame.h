#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace quilvo {

// The first picture of a video given by its first bytes, decoded by GStreamer alone: its own
// threads and this one, never the window's (Qt's player hands each frame to the window's thread
// and waits for it, and a stop waits for that in turn). Blocking: called on a worker thread.
// A null picture with `failure` saying why when there is none.
QImage gstFirstFrame(const QByteArray& start, QString* failure);

} // namespace quilvo
