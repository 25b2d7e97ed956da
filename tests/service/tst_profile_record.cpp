// The profile as the account tab shows it.

#include "core/json.h"
#include "service/profile_record.h"
#include "test_context.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;
using quilvo::test::q;

class TestProfileRecord : public QObject {
    Q_OBJECT

    static QStringList rows(const ProfileRecord& profile) {
        QStringList all;
        for (const auto& [label, value] : profile.rows())
            all << label + "=" + value;
        return all;
    }

private slots:
    void completeProfile() {
        const auto profile = ProfileRecord::fromJson(*parseJson(
            q("{'name':'  lan anh','email':'lan@quilvo.vn','credits':120,'paidCredits':12.5,'affCredits':0,"
              "'refCode':'LAN2026'}")));
        QCOMPARE(profile.headerName(), QStringLiteral("  lan anh"));
        QCOMPARE(profile.initial(), QStringLiteral("L"));
        QCOMPARE(rows(profile),
                 (QStringList{"Tên=  lan anh", "Email=lan@quilvo.vn", "Số dư=120 credit",
                              "Credit nạp tiền=12.5", "Credit giới thiệu=0", "Mã giới thiệu=LAN2026"}));
    }

    void missingMembers() {
        const auto profile = ProfileRecord::fromJson(*parseJson(q("{'name':null,'credits':null}")));
        QCOMPARE(profile.headerName(), QStringLiteral("Người dùng"));
        QCOMPARE(profile.initial(), QStringLiteral("U"));
        QCOMPARE(rows(profile), (QStringList{"Tên=—", "Email=—", "Số dư=0 credit", "Credit nạp tiền=0",
                                             "Credit giới thiệu=0"}));
        QCOMPARE(ProfileRecord::fromJson(*parseJson(q("{'name':'   '}"))).initial(), QStringLiteral("U"));
        QCOMPARE(ProfileRecord::fromJson(*parseJson(q("{'name':'đức'}"))).initial(), QStringLiteral("Đ"));
        QCOMPARE(rows(ProfileRecord::fromJson(*parseJson(q("[1]")))).size(), 5);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestProfileRecord)
#include "tst_profile_record.moc"
