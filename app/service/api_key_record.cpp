/*
 * Turns one element of the key list into the texts shown for it. fromJson fills in the fallback
 * texts first and replaces each one only when its member can be read, so an odd member costs that
 * text and not the whole key; detailLine then joins the results.
 */
#include "service/api_key_record.h"

#include "core/json.h"

#include <QDateTime>

namespace quilvo {

namespace {

// Shown texts are cut to a display length; the id is kept whole, it goes into addresses.
std::optional<QString> text(const Json& object, const char* key) {
    return memberDisplayText(object, key);
}

} // namespace

QString formatKeyDate(qint64 millisecondsSinceEpoch) {
    if (millisecondsSinceEpoch <= 0)
        return QStringLiteral("—");
    // The day is taken after the change to local time: 20:00 UTC on 4 March is "5/3/2025" at
    // UTC+7.
    const QDate date = QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch, Qt::UTC).toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

ApiKeyRecord ApiKeyRecord::fromJson(const Json& value) {
    ApiKeyRecord key;
    key.name = QStringLiteral("key");
    key.createdText = QStringLiteral("—");
    key.limitText = QStringLiteral("60/phút (mặc định)");
    if (!value.is_object())
        return key;
    key.id = memberText(value, "id").value_or(QString());
    key.name = text(value, "name").value_or(key.name);
    key.prefix = text(value, "prefix").value_or(QString());
    if (const auto created = value.find("createdAt"); created != value.end())
        if (const auto milliseconds = exactInteger(*created))
            key.createdText = formatKeyDate(*milliseconds);
    // A "max" of 300 gives "300/phút"; without one the default text set above stays.
    if (const auto limit = value.find("rateLimit"); limit != value.end() && limit->is_object())
        if (const auto max = text(*limit, "max"))
            key.limitText = *max + QStringLiteral("/phút");
    return key;
}

QString ApiKeyRecord::detailLine() const {
    return prefix + QStringLiteral(" · tạo ") + createdText + QStringLiteral(" · limit ") + limitText;
}

} // namespace quilvo
