// Starts the built program as a real child process, headless, against the fake service.

#include "core/json.h"
#include "fake_service.h"
#include "program_settings.h"
#include "test_context.h"
#include "test_main.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace quilvo;
using quilvo::test::FakeResponse;
using quilvo::test::FakeService;
using quilvo::test::writeFile;

// Runs the built program as a child process and judges it from outside: by its standard error, its
// exit code, its memory map and the requests that reach a fake service. One test writes a settings
// file, starts the program, waits for the line that reports the home stage, then ends it and reads
// the remaining output. The data-driven test starts a copy of the executable from a temporary
// folder, with no module or a bogus one, and expects exit code 1. Both take their environment from
// headless(), so the temporary directory has to outlive the process.
class TestProgram : public QObject {
    Q_OBJECT

#ifdef Q_OS_WIN
    inline static const QString moduleSuffix = QStringLiteral(".dll");
#else
    inline static const QString moduleSuffix = QStringLiteral(".so");
#endif

    // The child inherits the parent's variables, library paths included, and has only these
    // replaced. With HOME and XDG_DATA_HOME inside the temporary directory, data paths on Linux
    // resolve there and not in the developer's own folders.
    static QProcessEnvironment headless(const QTemporaryDir& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        // A Windows program with no console writes its diagnostics to the debugger unless told.
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        return env;
    }

    static QString settingsFile(const QTemporaryDir& home) {
        return test::programSettingsFile(home.path());
    }

    // Standard error with Windows' line ends read as plain line feeds.
    static QByteArray errorOutput(QProcess& program) {
        // Reading drains the channel, so each call gives only what came since the last one and
        // callers have to collect the pieces.
        return program.readAllStandardError().replace("\r\n", "\n");
    }

private slots:
    void startsChecksTheSessionAndClosesCleanly() {
        FakeService service;
        service.on("GET", "/api/ping", FakeResponse::json(200, "{\"ok\":true}"));
        service.on("GET", "/api/me", FakeResponse::json(200, "{\"email\":\"lan@quilvo.vn\"}"));
        QTemporaryDir home;
        // The engine-skip flag keeps the first screen the home shell.
        const Json settings{{"quilvo.quilvo_base_url", service.baseUrl().toStdString()},
                            {"quilvo.quilvo_cookie_value", "tok.en"},
                            {"quilvo.quilvo_engine_skip", true}};
        // Declared before the process: locals are destroyed in reverse order, so this object
        // outlives the child.
        const test::UserSettingsKept userSettings{settingsFile(home)};
        QVERIFY(writeFile(userSettings.path, QByteArray::fromStdString(settings.dump())));

        QProcess program;
        QProcessEnvironment env = headless(home);
        // Turns on debug messages for the quilvo.shell category, the prefix of both lines this
        // test searches for.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quilvo.shell.debug=true"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUILVO_PROGRAM), {QStringLiteral("--tên=Đà Nẵng")});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

        QByteArray diagnostics;
        // Runs while the QTRY macro below spins the event loop; it appends because a line may
        // arrive in several pieces.
        connect(&program, &QProcess::readyReadStandardError, this,
                [&] { diagnostics += errorOutput(program); });
        QTRY_VERIFY2_WITH_TIMEOUT(diagnostics.contains("quilvo.shell: stage home\n"), diagnostics.constData(),
                                  15000);
        // Nothing has played yet: no media, sound or codec library is loaded.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        // /proc is there on Linux only; elsewhere the open fails and the library check is skipped.
        if (maps.open(QIODevice::ReadOnly)) {
            const QByteArray mapped = maps.readAll();
            for (const char* library : {"libQt6Multimedia", "libgst", "libpulse", "libavcodec"})
                QVERIFY2(!mapped.contains(library), library);
        }
        QCOMPARE(service.count("GET", "/api/ping"), 1);
        const auto& requests = service.requests();
        const auto me = std::find_if(requests.begin(), requests.end(),
                                     [](const auto& request) { return request.path() == "/api/me"; });
        // The settings hold the bare value tok.en, so the program itself has to add the cookie's
        // name.
        QCOMPARE(me->header("cookie"), QByteArray("quilvo_auth=tok.en"));
        QCOMPARE(program.state(), QProcess::Running);

        // On Unix this sends SIGTERM, which by default would kill the process and be reported as a
        // crash. A normal exit with code 0 therefore shows that the program closed by its own
        // path.
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        diagnostics += errorOutput(program);
        QVERIFY2(!diagnostics.contains("Failed"), "unexpected failure output");
        // The argument reached the module as the UTF-8 it was given.
        QVERIFY2(diagnostics.contains("quilvo.shell: argument --tên=Đà Nẵng\n"), diagnostics.constData());
    }

    void withoutAUsableModuleItExitsWithOne_data() {
        QTest::addColumn<QByteArray>("module"); // empty: no data folder at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a library") << QByteArray("this is not a shared library");
    }

    void withoutAUsableModuleItExitsWithOne() {
        QFETCH(QByteArray, module);
        QTemporaryDir folder;
        const QString copy = folder.filePath(QFileInfo(QStringLiteral(QUILVO_PROGRAM)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(QUILVO_PROGRAM), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(QStringLiteral(QUILVO_PROGRAM))));
        if (!module.isEmpty())
            QVERIFY(writeFile(folder.filePath(QStringLiteral("data/app") + moduleSuffix), module));

        QProcess program;
        program.setProcessEnvironment(headless(folder));
        program.start(copy, {});
        // A copy that cannot be started fails here too, as waitForFinished() then returns false.
        QVERIFY(program.waitForFinished(15000));
        const QByteArray said = errorOutput(program);
        // Checked before the exit code so that a crash is reported with its output. The code is
        // printed as eight hex digits because Windows crash codes are known in that form:
        // -1073741819 reads as c0000005.
        QVERIFY2(program.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("ended with %1: %2")
                                .arg(uint(program.exitCode()), 8, 16, QLatin1Char('0'))
                                .arg(QString::fromUtf8(said))));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(said.contains("Failed to create view controller.\n"), said.constData());
    }
};

QUILVO_TEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
