#pragma once

#include "core/json_fwd.h"

#include <QString>

namespace quilvo {

// A developer API key as the keys page lists it, read tolerantly from one element of the answer
// of listKeys; members are turned into text (a JSON text as it is, other values in their JSON
// form). An element that is not an object is a key without members.
struct ApiKeyRecord {
    QString id;          // empty when absent
    QString name;        // "key" when absent
    QString prefix;      // empty when absent
    QString createdText; // "5/3/2025" in local time; "—" when absent, not above 0 or not an integer
    QString limitText;   // "300/phút"; "60/phút (mặc định)" without a rateLimit (or without its max)

    static ApiKeyRecord fromJson(const Json& value);
    // "<prefix> · tạo <date> · limit <limit>"
    QString detailLine() const;
};

// "d/M/yyyy" of an instant in milliseconds since 1970 UTC, in local time; "—" when not above 0.
QString formatKeyDate(qint64 millisecondsSinceEpoch);

} // namespace quilvo
