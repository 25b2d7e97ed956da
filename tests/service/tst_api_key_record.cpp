// Developer keys as listed: names, dates and limits, whatever the answer's types.

#include "core/json.h"
#include "service/api_key_record.h"
#include "test_context.h"
#include "test_main.h"

#include <QDateTime>
#include <QTest>

using namespace quilvo;
using quilvo::test::q;

class TestApiKeyRecord : public QObject {
    Q_OBJECT

private slots:
    void detailLines_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        // Noon of 5 March 2025 UTC is that day from UTC-11 to UTC+11.
        const qint64 noon = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("complete")
            << QByteArray(QStringLiteral("{\"id\":\"k1\",\"name\":\"app\",\"prefix\":\"qv_live_3f\","
                                         "\"createdAt\":%1,\"rateLimit\":{\"windowMs\":60000,\"max\":300}}")
                              .arg(noon)
                              .toUtf8())
            << "app"
            << "qv_live_3f · tạo 5/3/2025 · limit 300/phút";
        QTest::newRow("defaults") << q("{}") << "key"
                                  << " · tạo — · limit 60/phút (mặc định)";
        QTest::newRow("zero time") << q("{'createdAt':0,'prefix':'p'}") << "key"
                                   << "p · tạo — · limit 60/phút (mặc định)";
        QTest::newRow("negative time") << q("{'createdAt':-5}") << "key"
                                       << " · tạo — · limit 60/phút (mặc định)";
        QTest::newRow("time as text") << q("{'createdAt':'1741176000000'}") << "key"
                                      << " · tạo — · limit 60/phút (mặc định)";
        QTest::newRow("limit without max") << q("{'rateLimit':{'windowMs':1}}") << "key"
                                           << " · tạo — · limit 60/phút (mặc định)";
        QTest::newRow("numbers as text") << q("{'name':42,'prefix':7,'rateLimit':{'max':'120'}}") << "42"
                                         << "7 · tạo — · limit 120/phút";
        QTest::newRow("not an object") << q("'key'") << "key"
                                       << " · tạo — · limit 60/phút (mặc định)";
    }

    void detailLines() {
        QFETCH(QByteArray, element);
        const ApiKeyRecord key = ApiKeyRecord::fromJson(*parseJson(element));
        QTEST(key.name, "name");
        QTEST(key.detailLine(), "detail");
    }
};

QUILVO_TEST_GUILESS_MAIN(TestApiKeyRecord)
#include "tst_api_key_record.moc"
