#pragma once

#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace quilvo {

// The signed-in user as fetchMe describes them, read tolerantly: members turned into text (a JSON
// text as it is, numbers as their own text: 120, 12.5); missing or null members are absent.
struct ProfileRecord {
    std::optional<QString> name;
    std::optional<QString> email;
    QString credits = QStringLiteral("0");
    QString paidCredits = QStringLiteral("0");
    QString affCredits = QStringLiteral("0");
    std::optional<QString> refCode;

    static ProfileRecord fromJson(const Json& value);

    QString headerName() const; // the name, or "Người dùng"
    QString initial() const;    // first visible character of the name, upper case; "U" without one
    // "Tên", "Email", "Số dư", "Credit nạp tiền", "Credit giới thiệu" and, when present, "Mã giới thiệu".
    QList<std::pair<QString, QString>> rows() const;
};

} // namespace quilvo
