#include "core/mp4_layout.h"

#include <QtEndian>
#include <limits>

namespace quilvo {

Mp4Start mp4Start(const QByteArray& start) {
    const auto* data = reinterpret_cast<const uchar*>(start.constData());
    const qint64 size = start.size();
    qint64 at = 0;
    bool first = true;
    // Top-level boxes: a 32-bit size (1: a 64-bit size follows the type; 0: to the end of the
    // file) and a four-letter type.
    while (at + 8 <= size) {
        qint64 boxSize = qFromBigEndian<quint32>(data + at);
        const QByteArray type = start.mid(at + 4, 4);
        qint64 header = 8;
        if (boxSize == 1) {
            if (at + 16 > size)
                return first ? Mp4Start::notMp4 : Mp4Start::cutShort;
            const quint64 large = qFromBigEndian<quint64>(data + at + 8);
            if (large > quint64(std::numeric_limits<qint64>::max()))
                return Mp4Start::notMp4;
            boxSize = qint64(large);
            header = 16;
        }
        if ((first && type != "ftyp") || (boxSize != 0 && boxSize < header))
            return Mp4Start::notMp4;
        first = false;
        // A box's size comes from outside: compared with what is left, never added first, so a
        // size near the top of the range cannot wrap the offset.
        const bool endsWithin = boxSize != 0 && boxSize <= size - at;
        if (type == "moov")
            return endsWithin ? Mp4Start::indexFirst : Mp4Start::cutShort;
        if (type == "mdat")
            return Mp4Start::indexAtEnd;
        if (boxSize == 0)
            return Mp4Start::notMp4; // a box to the end of the file before any index
        if (!endsWithin)
            return Mp4Start::cutShort; // the bytes end inside this box, before any index
        at += boxSize;
    }
    // The bytes end between boxes or inside one before either was seen.
    return first ? Mp4Start::notMp4 : Mp4Start::cutShort;
}

} // namespace quilvo
