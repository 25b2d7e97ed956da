#pragma once

#include <QByteArray>
#include <QtEndian>

namespace quilvo::test {

// An MP4 box: its 32-bit size, its type and `payload` bytes of filler.
inline QByteArray mp4Box(const char* type, qint64 payload, char filler = 'x') {
    QByteArray out(8, '\0');
    qToBigEndian<quint32>(quint32(8 + payload), out.data());
    out.replace(4, 4, type);
    return out + QByteArray(payload, filler);
}

// The same with the 64-bit size.
inline QByteArray mp4LargeBox(const char* type, qint64 payload) {
    QByteArray out(16, '\0');
    qToBigEndian<quint32>(1, out.data());
    out.replace(4, 4, type);
    qToBigEndian<quint64>(quint64(16 + payload), out.data() + 8);
    return out + QByteArray(payload, 'x');
}

} // namespace quilvo::test
