#include "core/redirects.h"

#include <QString>
#include <QUrl>

namespace quilvo {

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSafeRedirect(const QUrl& from, const QUrl& to) {
    return isWebAddress(to) &&
           (from.scheme() != QLatin1String("https") || to.scheme() == QLatin1String("https"));
}

QString downloadRedirectRefusal(const QUrl& from, const QUrl& to, int followed, int limit) {
    if (followed > limit)
        return QStringLiteral("quá %1 lần chuyển hướng").arg(limit);
    if (!isSafeRedirect(from, to))
        return QStringLiteral("chuyển hướng tới địa chỉ không an toàn: %1").arg(to.toDisplayString());
    return {};
}

} // namespace quilvo
