// Models read tolerantly from the answer of fetchModels: every wrong type has its default.

#include "core/json.h"
#include "service/model_record.h"
#include "test_context.h"

#include <QtTest>

using namespace quilvo;
using quilvo::test::q;

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestModelRecord : public QObject {
    Q_OBJECT

private slots:
    void readsEachMemberOrItsDefault_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("cats");
        const std::optional<qint64> none;

        QTest::newRow("complete") << q("{'id':7,'title':'Nhảy','desc':'Mô tả','cost':12,'active':true,"
                                       "'label':'Mới','engine':'Wan','cats':['Nhảy','HD']}")
                                  << std::optional<qint64>(7) << "Nhảy"
                                  << "Mô tả" << qint64(12) << true << "Mới"
                                  << "Wan" << QStringList{"Nhảy", "HD"};
        QTest::newRow("empty object") << q("{}") << none << ""
                                      << "" << qint64(0) << false << ""
                                      << "" << QStringList{};
        QTest::newRow("nulls") << q("{'id':null,'title':null,'cost':null,'active':null,'cats':null}") << none
                               << ""
                               << "" << qint64(0) << false << ""
                               << "" << QStringList{};
        QTest::newRow("not an object") << q("'a model'") << none << ""
                                       << "" << qint64(0) << false << ""
                                       << "" << QStringList{};
        QTest::newRow("array element") << q("[1,2]") << none << ""
                                       << "" << qint64(0) << false << ""
                                       << "" << QStringList{};
        // Wrong types: a numeric title, a textual cost, a non-boolean active, mixed categories.
        QTest::newRow("wrong types") << q("{'id':'7','title':42,'desc':['x'],'cost':'12','active':'true',"
                                          "'label':1,'engine':{},'cats':['A','',3,null,'B']}")
                                     << none << ""
                                     << "" << qint64(0) << false << ""
                                     << "" << QStringList{"A", "B"};
        QTest::newRow("cats not an array") << q("{'cats':'Nhảy'}") << none << ""
                                           << "" << qint64(0) << false << ""
                                           << "" << QStringList{};
        QTest::newRow("fractional cost is cut") << q("{'cost':12.9,'active':false}") << none << ""
                                                << "" << qint64(12) << false << ""
                                                << "" << QStringList{};
        QTest::newRow("negative fraction") << q("{'cost':-2.5}") << none << ""
                                           << "" << qint64(-2) << false << ""
                                           << "" << QStringList{};
        QTest::newRow("huge cost stays in range") << q("{'cost':1e300}") << none << ""
                                                  << "" << qint64(9e18) << false << ""
                                                  << "" << QStringList{};
        QTest::newRow("fractional id is no id") << q("{'id':3.0}") << none << ""
                                                << "" << qint64(0) << false << ""
                                                << "" << QStringList{};
        QTest::newRow("id too large") << q("{'id':18446744073709551615}") << none << ""
                                      << "" << qint64(0) << false << ""
                                      << "" << QStringList{};
        QTest::newRow("empty texts") << q("{'title':'','desc':'','label':'','engine':''}") << none << ""
                                     << "" << qint64(0) << false << ""
                                     << "" << QStringList{};
    }

    void readsEachMemberOrItsDefault() {
        QFETCH(QByteArray, element);
        const auto json = parseJson(element);
        QVERIFY(json);
        const ModelRecord model = ModelRecord::fromJson(*json);
        QTEST(model.id, "id");
        QTEST(model.title, "title");
        QTEST(model.desc, "desc");
        QTEST(model.cost, "cost");
        QTEST(model.active, "active");
        QTEST(model.label, "label");
        QTEST(model.engine, "engine");
        QTEST(model.cats, "cats");
    }

    void anAnswerThatIsNoArrayGivesNoModels() {
        QCOMPARE(readModels(*parseJson(q("{'models':[]}"))).size(), size_t(0));
        const auto models = readModels(*parseJson(q("[{'id':1},3,{'id':2}]")));
        QCOMPARE(models.size(), size_t(3)); // every element is a card, in order
        QCOMPARE(models[0].id, std::optional<qint64>(1));
        QCOMPARE(models[1].id, std::nullopt);
        QCOMPARE(models[2].id, std::optional<qint64>(2));
    }
};

QTEST_GUILESS_MAIN(TestModelRecord)
#include "tst_model_record.moc"
