#pragma once

#include "screens/common/service_load_page.h"
#include "service/api_key_record.h"

#include <vector>

namespace quilvo {

// The rows of "Key của bạn": a small busy indicator while a load runs, the failure's text in grey
// when it fails, "Chưa có key nào." or one row per key with its revoke button. It neither reports
// to the connectivity monitor nor retries by itself; when loads overlap, the one that ends last
// decides the list.
class KeyList : public ServiceLoadPage {
    Q_OBJECT
public:
    explicit KeyList(Session& session, QWidget* parent = nullptr);

    // The keys of the last successful load; none while a load runs.
    const std::vector<ApiKeyRecord>& keys() const { return m_keys; }

signals:
    void revokeRequested(const QString& keyId);

protected:
    QCoro::Task<Show> fetch(const ApiClient& client) override;
    QWidget* makeBusyView() override;
    QWidget* makeErrorView(const QString& text) override;

private:
    QWidget* greyText(const QString& text);
    QWidget* keyRow(const ApiKeyRecord& key);

    std::vector<ApiKeyRecord> m_keys;
};

} // namespace quilvo
