// Settings drills. A process saving its settings is killed (SIGKILL) at random moments, again and
// again: the file is always a whole JSON object, the old one or the new one, never a torn write,
// and what it held besides stays. A settings folder nothing can be written to: the change holds
// for the rest of the process, one diagnostic line says why the disk did not take it, and the file
// is as it was.

#include "async.h"
#include "core/json.h"
#include "service/settings_store.h"
#include "test_context.h"
#include "test_main.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;

namespace {

QStringList diagnostics;
void keepDiagnostic(QtMsgType, const QMessageLogContext&, const QString& message) {
    diagnostics << message;
}

// Makes `folder` refuse new files: owner read and execute only, and for root (who ignores that)
// the immutable attribute too. False when neither can hold here.
bool makeReadOnly(const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.close();
    probe.remove();
    return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0 &&
           !QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
}

void makeWritable(const QString& folder) {
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

class TestSettingsDrills : public QObject {
    Q_OBJECT

private slots:
    void aReadOnlyFolderKeepsTheChangeInMemory() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Quilvo Desktop"));
        const QString path = folder + QStringLiteral("/quilvo_preferences.json");
        const QByteArray before = "{\"quilvo.quilvo_cookie_value\": \"abc.d.e\"}";
        QVERIFY(quilvo::test::writeFile(path, before));
        if (!makeReadOnly(folder)) {
            makeWritable(folder);
            QSKIP("this file system lets everything write here");
        }
        SettingsStore store(path, QStringLiteral("https://quilvo.vn"));
        QCOMPARE(*quilvo::test::settle(store.readCookie()).value,
                 std::optional<QString>(QStringLiteral("abc.d.e")));
        diagnostics.clear();
        const auto previous = qInstallMessageHandler(keepDiagnostic);
        const bool saved = quilvo::test::settle(store.setEngineSkip()).ok();
        const bool cleared = quilvo::test::settle(store.clearCookie()).ok();
        qInstallMessageHandler(previous);
        makeWritable(folder);
        QVERIFY(saved && cleared); // nothing fails for the caller
        QCOMPARE(*quilvo::test::settle(store.readEngineSkip()).value, std::optional<bool>(true));
        QCOMPARE(*quilvo::test::settle(store.readCookie()).value, std::nullopt);
        QCOMPARE(diagnostics.size(), 2); // one line per write the disk refused
        for (const QString& line : diagnostics) {
            QVERIFY2(line.startsWith(QStringLiteral("Error saving preferences to disk: ")), qPrintable(line));
            QVERIFY(!line.contains(QStringLiteral("abc.d.e")));
        }
        QCOMPARE(quilvo::test::fileContent(path), before);
    }

    void killedWritersNeverLeaveATornFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quilvo_preferences.json"));
        // Large enough (600 KB, under the 1 MiB limit) that a write in place could be cut mid-way.
        const std::string padding(600'000, 'p');
        QVERIFY(quilvo::test::writeFile(path, "{\"quilvo.quilvo_engine_skip\": true, \"quilvo.padding\": \"" +
                                                  QByteArray::fromStdString(padding) + "\"}"));
        const QRegularExpression written(QStringLiteral("^v[0-9]+\\.x\\.y$"));
        QRandomGenerator random(20261215);
        for (int round = 0; round < 25; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(QUILVO_SETTINGS_WRITER), {path});
            QVERIFY(writer.waitForStarted(5000));
            QVERIFY(writer.waitForReadyRead(10'000)); // it has written at least once
            QTest::qWait(int(random.bounded(1, 40)));
            writer.kill(); // SIGKILL: no chance to finish anything
            QVERIFY(writer.waitForFinished(5000));

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const std::optional<Json> content = parseJson(file.readAll());
            QVERIFY2(content && content->is_object(), qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(content->value("quilvo.quilvo_engine_skip", false), true);
            QCOMPARE(content->value("quilvo.padding", std::string()), padding);
            const auto cookie = memberText(*content, "quilvo.quilvo_cookie_value");
            QVERIFY(cookie && written.match(*cookie).hasMatch());
        }
    }
};

QUILVO_TEST_GUILESS_MAIN(TestSettingsDrills)
#include "tst_settings_drills.moc"
