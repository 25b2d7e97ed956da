// Settings drill: a process saving its settings is killed (SIGKILL) at random moments, again and
// again. The file is always a whole JSON object, the old one or the new one, never a torn write,
// and what it held besides stays.

#include "core/json.h"
#include "test_context.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace quilvo;

class TestSettingsKill : public QObject {
    Q_OBJECT

private slots:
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

QTEST_GUILESS_MAIN(TestSettingsKill)
#include "tst_settings_kill.moc"
