// Outside programs run as real child processes: arguments intact, output complete, failures named.

#include "async.h"
#include "engine/tool_runner.h"
#include "stand_in_program.h"
#include "test_context.h"
#include "test_main.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;
using quilvo::test::settle;

class TestToolRunner : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString program(const QString& name, const QByteArray& steps) {
        return quilvo::test::standInProgram(m_dir.path(), name, steps);
    }

private slots:
    void argumentsArriveAsGiven() {
        // Each argument on its own line, as the program received it.
        const QStringList arguments{QStringLiteral("x"), QStringLiteral("/tmp/thư mục có dấu cách/a.7z"),
                                    QStringLiteral("-o/tmp/engine root"),
                                    QStringLiteral("\"quoted\" 'and' $HOME;`x`"), QString()};
        const auto outcome = settle(ToolRunner::run(program(QStringLiteral("echo-args"), "args"), arguments));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->exitCode, 0);
        QCOMPARE(outcome.value->stdoutText, arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(outcome.value->stderrText, QString());
    }

    void bothStreamsAreReadCompletely() {
        // Several megabytes on standard error and some on standard output, then a non-zero exit.
        const auto outcome = settle(ToolRunner::run(
            program(QStringLiteral("talker"), "fillerr 3000000 e\nfill 500000 o\nexit 3"), {}));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->exitCode, 3); // a result, not a failure
        QCOMPARE(outcome.value->stderrText.size(), 3000000);
        QCOMPARE(outcome.value->stdoutText.size(), 500000);
        QVERIFY(outcome.value->stderrText.count(QLatin1Char('e')) == 3000000);
    }

    void aProgramThatCannotStartFailsWithTheCause_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("not found") << QStringLiteral("quilvo-no-such-program");
        QTest::newRow("missing path") << QStringLiteral("/nonexistent/folder/7z");
    }

    void aProgramThatCannotStartFailsWithTheCause() {
        QFETCH(QString, program);
        const auto outcome = settle(ToolRunner::run(program, {}));
        QVERIFY(!outcome.ok());
        const auto error = outcome.errorAs<std::runtime_error>();
        QVERIFY(error);
        const QString text = QString::fromUtf8(error->what());
        QVERIFY2(text.startsWith(QStringLiteral("Không chạy được ") + program + QStringLiteral(": ")),
                 qPrintable(text));
    }

    void anOutputInUtf8StaysReadable() {
        const auto outcome =
            settle(ToolRunner::run(program(QStringLiteral("unpacker"), "raw Giải nén xong — ổn"), {}));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->stdoutText, QStringLiteral("Giải nén xong — ổn"));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestToolRunner)
#include "tst_tool_runner.moc"
