#pragma once

#include "core/json_fwd.h"

#include <QString>
#include <vector>

namespace quilvo {

// A top-up pack of the price list.
struct PricingPack {
    QString credits; // the JSON value as text (120, 12.5, or a text as it is); "?" when absent
    qint64 vnd = 0;  // a JSON number's whole part (truncated); 0 otherwise

    static PricingPack fromJson(const Json& value);
};

// A storage tier: from `min` credits bought in all, `gb` of cloud storage.
struct PricingTier {
    QString min; // the JSON value as text; "?" when absent
    QString gb;

    static PricingTier fromJson(const Json& value);
};

// The price list, read tolerantly from the answer of fetchPricing: an answer that is not an object
// reads as an empty one; `packs` or `tiers` that are not arrays give none, and elements of them
// that are not objects are left out.
struct PricingRecord {
    bool promoOn = false; // only the JSON value true
    qint64 promoDays = 0; // a JSON number's whole part (truncated); 0 otherwise
    std::vector<PricingPack> packs;
    std::vector<PricingTier> tiers;

    static PricingRecord fromJson(const Json& value);
};

// Whole dong with a dot between groups of three digits: 1.234.567, -1.500, 999, 0.
QString formatDong(qint64 vnd);
// "100 credit — 100.000đ"
QString packLine(const PricingPack& pack);
// "500+ credit → 10 GB"
QString tierLine(const PricingTier& tier);
// "Ưu đãi nạp: giá 500đ/credit (7 ngày đầu)" or "Nạp credit thật qua PayOS"
QString promotionLine(const PricingRecord& pricing);

} // namespace quilvo
