#include "core/path_segment.h"

#include <QUrl>

namespace quilvo {

QString pathSegment(const QString& id) {
    // "." and ".." would move within the path, and the HTTP layer resolves them even when
    // percent-encoded once; encoded twice they reach the service as an unknown plain segment.
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        return QString(id).replace(QLatin1Char('.'), QLatin1String("%252E"));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace quilvo
