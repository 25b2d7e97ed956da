#pragma once

#include "screens/common/service_load_page.h"
#include "service/pricing_record.h"

namespace quilvo {

class UrlLauncher;

// The "Bảng giá credit" tab: what a credit costs, the top-up packs with "Nạp" (the service's web
// site, in the browser) and the storage tiers, as the service's price list says.
class PricingTab : public ServiceLoadPage {
    Q_OBJECT
public:
    PricingTab(Session& session, UrlLauncher* launcher, QWidget* parent = nullptr);

    // "Nạp": the base URL itself, read leniently, when the system can open it; silent otherwise.
    void openTopUp();

protected:
    QCoro::Task<Show> fetch(const ApiClient& client) override;
    QWidget* contentFor(PricingRecord pricing);

private:
    QWidget* packRow(const PricingPack& pack);

    UrlLauncher* m_launcher;
};

} // namespace quilvo
