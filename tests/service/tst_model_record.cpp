// Models read tolerantly from the answer of fetchModels: every wrong type has its default.

#include "core/json.h"
#include "service/model_record.h"
#include "test_context.h"
#include "test_main.h"

#include <QTest>

using namespace quilvo;
using quilvo::test::q;

// QTest::addColumn and QFETCH carry the record in a QVariant, which needs this declaration. It has
// to stand at global scope, ahead of the first use as a column type.
Q_DECLARE_METATYPE(quilvo::ModelRecord)

// The expected records name only the members that differ from their defaults: GCC 12 warns about
// each member a designated initializer leaves out, which is the point here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

class TestModelRecord : public QObject {
    Q_OBJECT

private slots:
    // Each row names only the members that differ from their defaults.
    void readsEachMemberOrItsDefault_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<ModelRecord>("expected");
        const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };

        QTest::newRow("complete") << q("{'id':7,'title':'Nhảy','desc':'Mô tả','cost':12,'active':true,"
                                       "'label':'Mới','engine':'Wan','cats':['Nhảy','HD']}")
                                  << ModelRecord{.id = 7,
                                                 .title = text("Nhảy"),
                                                 .desc = text("Mô tả"),
                                                 .cost = 12,
                                                 .active = true,
                                                 .label = text("Mới"),
                                                 .engine = text("Wan"),
                                                 .cats = {text("Nhảy"), text("HD")}};
        // The default record is the baseline for this table: nulls, other JSON types at the top
        // level and an empty object all have to end up equal to it.
        QTest::newRow("empty object") << q("{}") << ModelRecord{};
        QTest::newRow("nulls") << q("{'id':null,'title':null,'cost':null,'active':null,'cats':null}")
                               << ModelRecord{};
        QTest::newRow("not an object") << q("'a model'") << ModelRecord{};
        QTest::newRow("array element") << q("[1,2]") << ModelRecord{};
        // Wrong types: a numeric title, a textual cost, a non-boolean active, mixed categories.
        QTest::newRow("wrong types") << q("{'id':'7','title':42,'desc':['x'],'cost':'12','active':'true',"
                                          "'label':1,'engine':{},'cats':['A','',3,null,'B']}")
                                     << ModelRecord{.cats = {text("A"), text("B")}};
        // A lone text is not wrapped into a list of one category.
        QTest::newRow("cats not an array") << q("{'cats':'Nhảy'}") << ModelRecord{};
        // The fraction is cut, not rounded, so 12.9 gives 12. The expected record leaves active
        // out, so this row also holds the default of active to false.
        QTest::newRow("fractional cost is cut")
            << q("{'cost':12.9,'active':false}") << ModelRecord{.cost = 12};
        // Cutting goes towards zero: -2.5 becomes -2, where rounding down would give -3. A
        // negative cost is kept, not raised to zero.
        QTest::newRow("negative fraction") << q("{'cost':-2.5}") << ModelRecord{.cost = -2};
        // Converting a double beyond the range of qint64 is undefined in C++, so the value has to
        // be bounded before the cast. The expected 9e18 lies just below the largest qint64, about
        // 9.22e18.
        QTest::newRow("huge cost stays in range") << q("{'cost':1e300}") << ModelRecord{.cost = qint64(9e18)};
        // An id is stricter than a cost: 3.0 equals a whole number, yet being written with a
        // fraction it is refused instead of cut to 3.
        QTest::newRow("fractional id is no id") << q("{'id':3.0}") << ModelRecord{};
        // This is 2^64 - 1, above the qint64 maximum of 2^63 - 1. An id out of range is dropped,
        // not bounded as a cost is, since a bounded id would name a different model.
        QTest::newRow("id too large") << q("{'id':18446744073709551615}") << ModelRecord{};
        QTest::newRow("empty texts") << q("{'title':'','desc':'','label':'','engine':''}") << ModelRecord{};
    }

    // Members are compared one at a time so that a failure names the member at fault. A member
    // added to ModelRecord needs its own line here, or the table will not check it.
    void readsEachMemberOrItsDefault() {
        QFETCH(QByteArray, element);
        QFETCH(ModelRecord, expected);
        const auto json = parseJson(element);
        // QVERIFY returns from the test on failure, so a row with invalid JSON never reaches the
        // dereference below.
        QVERIFY(json);
        const ModelRecord model = ModelRecord::fromJson(*json);
        QCOMPARE(model.id, expected.id);
        QCOMPARE(model.title, expected.title);
        QCOMPARE(model.desc, expected.desc);
        QCOMPARE(model.cost, expected.cost);
        QCOMPARE(model.active, expected.active);
        QCOMPARE(model.label, expected.label);
        QCOMPARE(model.engine, expected.engine);
        QCOMPARE(model.cats, expected.cats);
    }

    void anAnswerThatIsNoArrayGivesNoModels() {
        QCOMPARE(readModels(*parseJson(q("{'models':[]}"))).size(), size_t(0));
        // The number in the middle becomes a record without an id instead of being skipped, so
        // positions in the result still match positions in the answer.
        const auto models = readModels(*parseJson(q("[{'id':1},3,{'id':2}]")));
        QCOMPARE(models.size(), size_t(3)); // every element is a card, in order
        QCOMPARE(models[0].id, std::optional<qint64>(1));
        QCOMPARE(models[1].id, std::nullopt);
        QCOMPARE(models[2].id, std::optional<qint64>(2));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestModelRecord)
#include "tst_model_record.moc"
