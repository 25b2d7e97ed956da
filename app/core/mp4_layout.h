#pragma once

#include <QByteArray>

namespace quilvo {

// Where an MP4 keeps its index (the "moov" box), read from the file's first bytes: a poster can
// be made from the start only when the index comes before the media data and lies within it.
enum class Mp4Start {
    indexFirst, // the whole index lies in the bytes given, before the media data
    indexAtEnd, // the media data comes first: the index is after it
    cutShort,   // the index starts within the bytes given but does not end there
    notMp4,     // no box structure of an MP4 (no "ftyp" first)
};

Mp4Start mp4Start(const QByteArray& start);

} // namespace quilvo
