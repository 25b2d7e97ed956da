// A service answer body: parsed as JSON, then read by every typed record and the error readers.

#include "core/json.h"
#include "service/api_client.h"
#include "service/api_key_record.h"
#include "service/job_record.h"
#include "service/model_record.h"
#include "service/pricing_record.h"
#include "service/profile_record.h"

#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)ApiClient::extractErrorMessage(QString::fromUtf8(body));
    const std::optional<Json> answer = parseJson(body);
    if (!answer)
        return 0;
    (void)readModels(*answer);
    const std::vector<JobRecord> jobs = readJobs(*answer);
    (void)anyInProgress(jobs);
    for (const JobRecord& job : jobs)
        (void)videoAddress(QStringLiteral("https://quilvo.vn"), job.id);
    const PricingRecord pricing = PricingRecord::fromJson(*answer);
    (void)promotionLine(pricing);
    for (const PricingPack& pack : pricing.packs)
        (void)packLine(pack);
    for (const PricingTier& tier : pricing.tiers)
        (void)tierLine(tier);
    (void)ProfileRecord::fromJson(*answer);
    (void)ApiKeyRecord::fromJson(*answer);
    if (answer->is_object() && answer->contains("keys") && (*answer)["keys"].is_array())
        for (const Json& key : (*answer)["keys"])
            (void)ApiKeyRecord::fromJson(key);
    return 0;
}
