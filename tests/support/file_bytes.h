#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace quilvo::test {

// `size` bytes that look like a model file (nothing compresses them), the same for the same size.
inline QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator{quint32(size)};
    for (char& c : bytes)
        c = char(generator.generate() & 0xff);
    return bytes;
}

// SHA-256 in lower-case hex, as servers declare it.
inline QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace quilvo::test
