#include "engine/tool_runner.h"

#include "core/failure_words.h"
#include "core/user_facing_error.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QProcess>
#include <QPromise>
#include <QStringDecoder>
#include <memory>
#include <stdexcept>

namespace quilvo {

namespace {

// UTF-8 where the output is valid UTF-8 (7-Zip asked for it, programs of a UTF-8 system), else the
// system's code page (a Windows program writing in its ANSI code page).
QString decodeOutput(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder system(QStringDecoder::System);
    return system(bytes);
}

} // namespace

QCoro::Task<ToolResult> ToolRunner::run(QString program, QStringList arguments) {
    // Owned here, never by a widget: the wait below must always resume.
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Read both streams as data arrives: a pipe left full would stall the program.
    QByteArray out;
    QByteArray err;
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(),
                     [&out, p = process.get()] { out += p->readAllStandardOutput(); });
    QObject::connect(process.get(), &QProcess::readyReadStandardError, process.get(),
                     [&err, p = process.get()] { err += p->readAllStandardError(); });

    // Until it runs or has failed to start: whichever of the two signals comes first.
    QPromise<void> launch;
    launch.start();
    QFuture<void> launched = launch.future();
    bool failedToStart = false;
    QObject::connect(process.get(), &QProcess::started, process.get(), [&launch] {
        if (!launch.future().isFinished())
            launch.finish();
    });
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(),
                     [&launch, &failedToStart](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             failedToStart = true;
                         if (!launch.future().isFinished())
                             launch.finish();
                     });
    process->start();
    co_await launched;
    if (failedToStart) {
        const QString reason = processFailureWords(process->error(), process->errorString());
        throw UserFacingError(QStringLiteral("Không chạy được %1: %2").arg(program, reason));
    }
    // However long it takes: the caller puts a limit on its own wait when it wants one.
    if (process->state() != QProcess::NotRunning)
        co_await qCoro(process.get(), &QProcess::finished);
    out += process->readAllStandardOutput();
    err += process->readAllStandardError();

    ToolResult result;
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.stdoutText = decodeOutput(out);
    result.stderrText = decodeOutput(err);
    co_return result;
}

} // namespace quilvo
