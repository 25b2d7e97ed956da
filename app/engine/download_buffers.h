#pragma once

#include <QtGlobal>

namespace quilvo::downloadBuffers {

// What a download reads and writes at a time.
inline constexpr qint64 chunk = 1024 * 1024;
// What Qt may hold for one connection that streams a file alone before it stops reading the
// socket: memory stays flat for any size. At one or two megabytes Qt's HTTP thread stops and
// starts the connection so often that the transfer runs at half its speed; from four it streams.
inline constexpr qint64 oneStream = 4 * chunk;
// The same for each of several connections of a download in parts, for the memory of many.
inline constexpr qint64 onePart = chunk;
// What may wait in memory for the disk, all connections together.
inline constexpr qint64 queued = 4 * chunk;

} // namespace quilvo::downloadBuffers
