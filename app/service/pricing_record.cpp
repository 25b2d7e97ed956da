/*
 * Turns the price list's JSON into plain records and those records into the lines shown to the
 * user. PricingRecord::fromJson reads the promotion itself and leaves each pack and tier to that
 * type's own fromJson, by way of readObjects. Missing or unsuitable values become defaults, so the
 * line functions need no error handling.
 */
#include "service/pricing_record.h"

#include "core/json.h"

namespace quilvo {

namespace {

// A JSON value as text: a text as it is, anything else in its JSON form; "?" when absent.
QString valueText(const Json& object, const char* key) {
    return memberDisplayText(object, key).value_or(QStringLiteral("?"));
}

qint64 wholeNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? 0 : wholePart(*it);
}

// Part needs a static fromJson taking a Json. The order of the array is kept, and an array of an
// object, the number 5 and another object gives two parts.
template <typename Part> std::vector<Part> readObjects(const Json& object, const char* key) {
    std::vector<Part> parts;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return parts;
    for (const Json& element : *it)
        if (element.is_object())
            parts.push_back(Part::fromJson(element));
    return parts;
}

} // namespace

PricingPack PricingPack::fromJson(const Json& value) {
    return {valueText(value, "credits"), wholeNumber(value, "vnd")};
}

PricingTier PricingTier::fromJson(const Json& value) {
    return {valueText(value, "min"), valueText(value, "gb")};
}

PricingRecord PricingRecord::fromJson(const Json& value) {
    PricingRecord pricing;
    if (!value.is_object())
        return pricing;
    const auto promo = value.find("promoOn");
    // The type is tested before get<bool>, so the number 1 or the text "true" leaves the promotion
    // off.
    pricing.promoOn = promo != value.end() && promo->is_boolean() && promo->get<bool>();
    pricing.promoDays = wholeNumber(value, "promoDays");
    pricing.packs = readObjects<PricingPack>(value, "packs");
    pricing.tiers = readObjects<PricingTier>(value, "tiers");
    return pricing;
}

QString formatDong(qint64 vnd) {
    // Digits of the magnitude, without overflow for the most negative value.
    const quint64 magnitude = vnd < 0 ? quint64(-(vnd + 1)) + 1 : quint64(vnd);
    const QString digits = QString::number(magnitude);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three: in 1234567 before
        // the 2 (six left) and the 5 (three left). The test on i keeps 123 from starting with a
        // dot.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits[i];
    }
    // The sign is added last so that it is not counted as a digit: -1500 is grouped as 1.500
    // first.
    return vnd < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString packLine(const PricingPack& pack) {
    return pack.credits + QStringLiteral(" credit — ") + formatDong(pack.vnd) + QStringLiteral("đ");
}

QString tierLine(const PricingTier& tier) {
    return tier.min + QStringLiteral("+ credit → ") + tier.gb + QStringLiteral(" GB");
}

// Only the number of days comes from the record; the price of 500đ is fixed text and does not
// follow the packs.
QString promotionLine(const PricingRecord& pricing) {
    return pricing.promoOn
               ? QStringLiteral("Ưu đãi nạp: giá 500đ/credit (%1 ngày đầu)").arg(pricing.promoDays)
               : QStringLiteral("Nạp credit thật qua PayOS");
}

} // namespace quilvo
