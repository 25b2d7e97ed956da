#include "core/body_length.h"

namespace quilvo {

bool bodyCutShort(qint64 declaredLength, const QByteArray& contentEncoding, qint64 received) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    return declaredLength >= 0 && received < declaredLength;
}

} // namespace quilvo
