#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace quilvo {

// True when a body ended before its declared length (-1: none declared). Qt measures a
// compressed body after decompression, so only an uncompressed one can be compared.
bool bodyCutShort(qint64 declaredLength, const QByteArray& contentEncoding, qint64 received);

} // namespace quilvo
