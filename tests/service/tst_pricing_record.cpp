// The price list read tolerantly, and its texts.

#include "core/json.h"
#include "service/pricing_record.h"
#include "test_context.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;
using quilvo::test::q;

class TestPricingRecord : public QObject {
    Q_OBJECT

    static PricingRecord read(const char* json) { return PricingRecord::fromJson(*parseJson(q(json))); }

private slots:
    void dongWithDots_data() {
        QTest::addColumn<qint64>("vnd");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1.000";
        QTest::newRow("1234567") << qint64(1234567) << "1.234.567";
        QTest::newRow("1000000") << qint64(1000000) << "1.000.000";
        QTest::newRow("-1500") << qint64(-1500) << "-1.500";
        QTest::newRow("-999") << qint64(-999) << "-999";
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "-9.223.372.036.854.775.808";
    }

    void dongWithDots() {
        QFETCH(qint64, vnd);
        QTEST(formatDong(vnd), "text");
    }

    void linesFromTheAnswer() {
        const PricingRecord pricing =
            read("{'promoOn':true,'promoDays':7.9,'packs':[{'credits':100,'vnd':100000},"
                 "{'credits':12.5,'vnd':999.9},{'credits':'50'},'not a pack',{}],"
                 "'tiers':[{'min':500,'gb':10},{'gb':2.5},7]}");
        QCOMPARE(promotionLine(pricing), QStringLiteral("Ưu đãi nạp: giá 500đ/credit (7 ngày đầu)"));
        QStringList packs, tiers;
        for (const auto& pack : pricing.packs)
            packs << packLine(pack);
        for (const auto& tier : pricing.tiers)
            tiers << tierLine(tier);
        QCOMPARE(packs, (QStringList{"100 credit — 100.000đ", "12.5 credit — 999đ", "50 credit — 0đ",
                                     "? credit — 0đ"}));
        QCOMPARE(tiers, (QStringList{"500+ credit → 10 GB", "?+ credit → 2.5 GB"}));
    }

    void promotionOnlyForTrue_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("line");
        QTest::newRow("true without days")
            << q("{'promoOn':true}") << "Ưu đãi nạp: giá 500đ/credit (0 ngày đầu)";
        QTest::newRow("text true") << q("{'promoOn':'true','promoDays':5}") << "Nạp credit thật qua PayOS";
        QTest::newRow("days as text")
            << q("{'promoOn':true,'promoDays':'5'}") << "Ưu đãi nạp: giá 500đ/credit (0 ngày đầu)";
        QTest::newRow("not an object") << q("[1,2]") << "Nạp credit thật qua PayOS";
    }

    void promotionOnlyForTrue() {
        QFETCH(QByteArray, answer);
        QTEST(promotionLine(PricingRecord::fromJson(*parseJson(answer))), "line");
    }

    void wrongShapesGiveNothing() {
        const PricingRecord pricing = read("{'packs':{'credits':1},'tiers':'many','promoDays':null}");
        QVERIFY(pricing.packs.empty());
        QVERIFY(pricing.tiers.empty());
        QCOMPARE(pricing.promoDays, 0);
    }
};

QUILVO_TEST_GUILESS_MAIN(TestPricingRecord)
#include "tst_pricing_record.moc"
