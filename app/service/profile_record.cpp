/*
 * Reads the user's profile from JSON and prepares the texts a screen shows for it. Name, email and
 * referral code stay optional, so each display method picks its own substitute, while the credit
 * amounts fall back to "0" already on reading.
 */
#include "service/profile_record.h"

#include "core/json.h"

namespace quilvo {

ProfileRecord ProfileRecord::fromJson(const Json& value) {
    ProfileRecord profile;
    profile.name = memberDisplayText(value, "name");
    profile.email = memberDisplayText(value, "email");
    // An absent amount keeps the default already in the field.
    profile.credits = memberDisplayText(value, "credits").value_or(profile.credits);
    profile.paidCredits = memberDisplayText(value, "paidCredits").value_or(profile.paidCredits);
    profile.affCredits = memberDisplayText(value, "affCredits").value_or(profile.affCredits);
    profile.refCode = memberDisplayText(value, "refCode");
    return profile;
}

// Only an absent name is replaced; an empty one is returned as it is, whereas initial treats it as
// missing.
QString ProfileRecord::headerName() const {
    return name ? *name : QStringLiteral("Người dùng");
}

QString ProfileRecord::initial() const {
    const QString visible = name ? name->trimmed() : QString();
    return visible.isEmpty() ? QStringLiteral("U") : visible.left(1).toUpper();
}

QList<std::pair<QString, QString>> ProfileRecord::rows() const {
    const QString none = QStringLiteral("—");
    QList<std::pair<QString, QString>> all{{QStringLiteral("Tên"), name.value_or(none)},
                                           {QStringLiteral("Email"), email.value_or(none)},
                                           {QStringLiteral("Số dư"), credits + QStringLiteral(" credit")},
                                           {QStringLiteral("Credit nạp tiền"), paidCredits},
                                           {QStringLiteral("Credit giới thiệu"), affCredits}};
    // Unlike the name and email, an absent code gets no dash: its row is left out.
    if (refCode)
        all.append({QStringLiteral("Mã giới thiệu"), *refCode});
    return all;
}

} // namespace quilvo
