#include "engine/tool_runner.h"

#include <QCoro/QCoroSignal>
#include <QProcess>
#include <QStringDecoder>
#include <memory>
#include <stdexcept>

namespace quilvo {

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

    process->start();
    // Until it runs or has failed to start (waiting on "started" alone would sit out a time limit
    // when the program cannot start at all).
    while (process->state() == QProcess::Starting)
        co_await qCoro(process.get(), &QProcess::stateChanged);
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart) {
        const QString reason = process->errorString();
        throw std::runtime_error(QStringLiteral("Không chạy được %1: %2").arg(program, reason).toStdString());
    }
    // However long it takes: the caller puts a limit on its own wait when it wants one.
    if (process->state() != QProcess::NotRunning)
        co_await qCoro(process.get(), &QProcess::finished);
    out += process->readAllStandardOutput();
    err += process->readAllStandardError();

    ToolResult result;
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    QStringDecoder decodeOut(QStringDecoder::System);
    QStringDecoder decodeErr(QStringDecoder::System);
    result.stdoutText = decodeOut(out);
    result.stderrText = decodeErr(err);
    co_return result;
}

} // namespace quilvo
