#include "async.h"
#include "core/json.h"
#include "json_printer.h"
#include "service/settings_store.h"
#include "test_context.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFloat16> // QCOMPARE of JSON values weighs QTest's qfloat16 overload: it needs the type
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace quilvo;
using quilvo::test::q;
using quilvo::test::settle;
using quilvo::test::writeFile;

namespace {

const QString defaultUrl = QStringLiteral("https://quilvo.example");

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Json readJsonFile(const QString& path) {
    return parseJson(readAll(path)).value_or(Json());
}

QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    capturedMessages << text;
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("prefs/quilvo_preferences.json")); }

private slots:
    void init() {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("prefs"))));
    }

    void missingFileReadsAsAbsent() {
        SettingsStore store(path(), defaultUrl);
        QCOMPARE(*settle(store.readBaseUrl()).value, defaultUrl);
        QCOMPARE(*settle(store.readCookie()).value, std::nullopt);
        QCOMPARE(*settle(store.readEngineSkip()).value, std::nullopt);
        QVERIFY(!QFile::exists(path())); // reading never creates the file
    }

    void storedValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("cookie"); // empty: none
        QTest::addColumn<int>("skip");       // -1: none

        QTest::newRow("blank base url")
            << q("{'quilvo.quilvo_base_url':'  '}") << defaultUrl << QString() << -1;
        QTest::newRow("padded base url")
            << q("{'quilvo.quilvo_base_url':'  http://h:1 \\n'}") << "http://h:1" << QString() << -1;
        QTest::newRow("cookie with newline")
            << q("{'quilvo.quilvo_cookie_value':'abc.d.e\\n'}") << defaultUrl << "abc.d.e" << -1;
        QTest::newRow("blank cookie")
            << q("{'quilvo.quilvo_cookie_value':' \\t'}") << defaultUrl << QString() << -1;
        QTest::newRow("skip true") << q("{'quilvo.quilvo_engine_skip':true}") << defaultUrl << QString() << 1;
        QTest::newRow("skip false") << q("{'quilvo.quilvo_engine_skip':false}") << defaultUrl << QString()
                                    << 0;
        QTest::newRow("array file") << q("['quilvo.quilvo_cookie_value','x']") << defaultUrl << QString()
                                    << -1;
        QTest::newRow("empty file") << QByteArray() << defaultUrl << QString() << -1;
        QTest::newRow("wrong types") << q("{'quilvo.quilvo_base_url':5,"
                                          "'quilvo.quilvo_cookie_value':true,"
                                          "'quilvo.quilvo_engine_skip':'true'}")
                                     << defaultUrl << QString() << -1;
        QTest::newRow("key without prefix")
            << q("{'quilvo_cookie_value':'abc.d.e'}") << defaultUrl << QString() << -1;
    }

    void storedValues() {
        QFETCH(QByteArray, file);
        QFETCH(QString, baseUrl);
        QFETCH(QString, cookie);
        QFETCH(int, skip);
        QVERIFY(writeFile(path(), file));
        SettingsStore store(path(), defaultUrl);
        QCOMPARE(*settle(store.readBaseUrl()).value, baseUrl);
        const auto storedCookie = *settle(store.readCookie()).value;
        QCOMPARE(storedCookie.value_or(QString()), cookie);
        QCOMPARE(storedCookie.has_value(), !cookie.isEmpty());
        const auto storedSkip = *settle(store.readEngineSkip()).value;
        QCOMPARE(storedSkip.has_value() ? int(*storedSkip) : -1, skip);
    }

    void clearCookieSurvivesRestartAndKeepsForeignMembers() {
        QVERIFY(
            writeFile(path(), q("{'other':{'n':1},'quilvo.quilvo_cookie_value':'abc.d.e','quilvo.x':[1]}")));
        {
            SettingsStore store(path(), defaultUrl);
            QVERIFY(settle(store.clearCookie()).ok());
            QCOMPARE(*settle(store.readCookie()).value, std::nullopt);
        }
        QCOMPARE(readAll(path()), q("{'other':{'n':1},'quilvo.x':[1]}"));
        SettingsStore restarted(path(), defaultUrl);
        QCOMPARE(*settle(restarted.readCookie()).value, std::nullopt);
    }

    void writesWholeObjectOwnerOnly() {
        SettingsStore store(path(), defaultUrl);
        QVERIFY(settle(store.saveCookie(QStringLiteral("abc.d.e"))).ok());
        QVERIFY(settle(store.setEngineSkip()).ok());
        QCOMPARE(readAll(path()),
                 q("{'quilvo.quilvo_cookie_value':'abc.d.e','quilvo.quilvo_engine_skip':true}"));
#ifdef Q_OS_UNIX
        QCOMPARE(QFile::permissions(path()) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
#endif
        SettingsStore restarted(path(), defaultUrl);
        QCOMPARE(*settle(restarted.readCookie()).value, QStringLiteral("abc.d.e"));
        QCOMPARE(*settle(restarted.readEngineSkip()).value, true);
    }

    void arrayFileReplacedByObjectOnWrite() {
        QVERIFY(writeFile(path(), "[1,2,3]"));
        SettingsStore store(path(), defaultUrl);
        QVERIFY(settle(store.setEngineSkip()).ok());
        QCOMPARE(readJsonFile(path()), *parseJson(q("{'quilvo.quilvo_engine_skip':true}")));
    }

    void unusableFileIsMovedAsideWhenRead_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("not JSON") << q("{'quilvo.quilvo_base_url':'http://h:1',") << "is not valid JSON";
        // Copying, printing or destroying this would recurse 50,000 levels deep.
        QTest::newRow("nested too deep")
            << QByteArray("{\"quilvo.x\":") + QByteArray(50'000, '[') + QByteArray(50'000, ']') + '}'
            << "is not valid JSON";
        QByteArray large = q("{'quilvo.quilvo_base_url':'http://h:1','pad':'");
        large += QByteArray(SettingsStore::maxFileBytes, 'x') + "\"}";
        QTest::newRow("over 1 MiB") << large << "is too large";
    }

    void unusableFileIsMovedAsideWhenRead() {
        QFETCH(QByteArray, file);
        QFETCH(QString, why);
        QVERIFY(writeFile(path(), file));
        {
            SettingsStore store(path(), defaultUrl);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(why + QStringLiteral(".*kept as .*\\.bad$")));
            QCOMPARE(*settle(store.readBaseUrl()).value, defaultUrl);
        }
        // Moved when read, so a program that never writes still keeps it for the user.
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(readAll(path() + QStringLiteral(".bad")), file);

        // A second broken file goes beside the first; neither is ever replaced.
        QVERIFY(writeFile(path(), "{broken"));
        SettingsStore again(path(), defaultUrl);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as .*\\.bad\\.2$")));
        QVERIFY(settle(again.setEngineSkip()).ok());
        QCOMPARE(readAll(path() + QStringLiteral(".bad")), file);
        QCOMPARE(readAll(path() + QStringLiteral(".bad.2")), QByteArray("{broken"));
        QCOMPARE(readJsonFile(path()), *parseJson(q("{'quilvo.quilvo_engine_skip':true}")));
    }

    void unreadableFileReadsAsEmptyAndStaysPut() {
        QVERIFY(QDir().mkpath(path())); // a folder where the file should be cannot be read
        QVERIFY(writeFile(path() + QStringLiteral("/keep.txt")));
        SettingsStore store(path(), defaultUrl);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cannot be read.*empty settings")));
        QCOMPARE(*settle(store.readCookie()).value, std::nullopt);
        QCOMPARE(*settle(store.readBaseUrl()).value, defaultUrl);
        QCOMPARE(store.loadsStarted(), 1);
        // A later write fails without touching what is there.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Error saving preferences to disk: ")));
        QVERIFY(settle(store.setEngineSkip()).ok());
        QCOMPARE(*settle(store.readEngineSkip()).value, std::optional<bool>(true));
        QVERIFY(QFile::exists(path() + QStringLiteral("/keep.txt")));
    }

#ifdef Q_OS_UNIX
    void looseFileIsMadeOwnerOnlyWhenRead() {
        QVERIFY(writeFile(path(), q("{'quilvo.quilvo_cookie_value':'abc.d.e'}")));
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther));
        SettingsStore store(path(), defaultUrl);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("now by its owner only")));
        QCOMPARE(*settle(store.readCookie()).value, QStringLiteral("abc.d.e"));
        QCOMPARE(QFile::permissions(path()) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }
#endif

#ifdef Q_OS_UNIX
    void storeDestroyedDuringItsLoadIsNeverTouched() {
        // A named pipe holds the load on its worker thread until the test writes into it.
        QVERIFY(::mkfifo(QFile::encodeName(path()).constData(), 0600) == 0);
        auto store = std::make_unique<SettingsStore>(path(), defaultUrl);
        auto cookie = store->readCookie();
        auto baseUrl = store->readBaseUrl();
        store.reset();
        QFile pipe(path());
        QVERIFY(pipe.open(QIODevice::WriteOnly));
        pipe.write(q("{'quilvo.quilvo_cookie_value':'abc.d.e'}"));
        pipe.close();
        // Both waits end with a failure instead of resuming on the destroyed store.
        QVERIFY(settle(std::move(cookie)).error);
        QVERIFY(settle(std::move(baseUrl)).error);
    }
#endif

    void cookieWithControlCharactersIsIgnored() {
        QVERIFY(writeFile(path(), q("{'quilvo.quilvo_cookie_value':'secret\\r\\nX-Injected: yes'}")));
        SettingsStore store(path(), defaultUrl);
        capturedMessages.clear();
        const auto previous = qInstallMessageHandler(captureMessage);
        const auto first = settle(store.readCookie());
        const auto second = settle(store.readCookie());
        qInstallMessageHandler(previous);
        QCOMPARE(*first.value, std::nullopt);
        QCOMPARE(*second.value, std::nullopt);
        QCOMPARE(capturedMessages.size(), 1); // reported once
        QVERIFY(!capturedMessages[0].contains(QStringLiteral("secret")));
    }

    void concurrentFirstCallersShareOneLoad() {
        QVERIFY(writeFile(path(), q("{'quilvo.quilvo_cookie_value':'abc.d.e'}")));
        SettingsStore store(path(), defaultUrl);
        // Both start before the load has finished; neither starts a second one.
        auto cookie = store.readCookie();
        auto baseUrl = store.readBaseUrl();
        auto skip = store.readEngineSkip();
        QCOMPARE(*settle(std::move(cookie)).value, QStringLiteral("abc.d.e"));
        QCOMPARE(*settle(std::move(baseUrl)).value, defaultUrl);
        QCOMPARE(*settle(std::move(skip)).value, std::nullopt);
        QCOMPARE(store.loadsStarted(), 1);
        // Later reads come from memory, and reading never consumes a value.
        QCOMPARE(*settle(store.readCookie()).value, QStringLiteral("abc.d.e"));
        QCOMPARE(*settle(store.readCookie()).value, QStringLiteral("abc.d.e"));
        QCOMPARE(store.loadsStarted(), 1);
    }

    void unknownLocationKeepsValueInMemory() {
        SettingsStore store(QString(), defaultUrl);
        QTest::ignoreMessage(QtWarningMsg, "Unable to determine where to write preferences.");
        QVERIFY(settle(store.saveCookie(QStringLiteral("abc.d.e"))).ok());
        QCOMPARE(*settle(store.readCookie()).value, QStringLiteral("abc.d.e"));
    }

    void writeFailureIsReportedWithoutTheCookie() {
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain-file")), "x"));
        SettingsStore store(m_dir.filePath(QStringLiteral("plain-file/quilvo_preferences.json")), defaultUrl);
        capturedMessages.clear();
        const auto previous = qInstallMessageHandler(captureMessage);
        const bool saved = settle(store.saveCookie(QStringLiteral("secret.value.here"))).ok();
        qInstallMessageHandler(previous);
        QVERIFY(saved);
        QCOMPARE(capturedMessages.size(), 1);
        QVERIFY(capturedMessages[0].startsWith(QStringLiteral("Error saving preferences to disk: ")));
        QVERIFY(!capturedMessages[0].contains(QStringLiteral("secret")));
        QCOMPARE(*settle(store.readCookie()).value, QStringLiteral("secret.value.here"));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
