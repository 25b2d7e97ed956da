/*
 * Runs a program as a child process and turns the lines of its diagnostic output into start-up
 * times and a memory figure. A local event loop drives the measurement: each arriving line is
 * matched as it completes, and the settled state arms a timer that samples memory and ends the
 * loop. The child's exit or the time limit ends it too. A memory figure above 0 is what marks a
 * run as complete, so a failed memory read also gives no result.
 */
#include "child_run.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after windows.h
#include <psapi.h>
#endif

namespace quilvo::bench {

namespace {

// The resident memory of a live process in MiB (Linux's VmRSS, Windows' working set); 0 when it
// cannot be read.
double residentMb(const QProcess& process) {
#ifdef Q_OS_WIN
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process.processId()));
    if (!handle)
        return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    const bool read = GetProcessMemoryInfo(handle, &counters, sizeof counters);
    CloseHandle(handle);
    return read ? double(counters.WorkingSetSize) / (1024.0 * 1024.0) : 0;
#else
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The multiline option lets ^ match at the start of each line, as VmRSS is not on the first
    // one. A value of 51200 kB gives 50 MiB.
    const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+) kB"),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
#endif
}

} // namespace

std::optional<StartupFigures> measureStartup(const QString& program, const QStringList& arguments,
                                             const QProcessEnvironment& env, const QString& settledLine,
                                             int settleMs, int limitMs, QString* failure,
                                             const QStringList& markLines) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardOutputFile(QProcess::nullDevice());

    StartupFigures figures;
    figures.marksMs.assign(markLines.size(), -1);
    bool framed = false;
    bool settled = false;
    // Output arrives in arbitrary chunks, so an unfinished line stays here until its newline
    // comes.
    QByteArray pending;
    QEventLoop loop;
    QElapsedTimer clock;

    QObject::connect(&child, &QProcess::readyReadStandardError, &loop, [&] {
        pending += child.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            // (Windows' programs end their lines with "\r\n".)
            const QString text = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            // Each mark keeps the time of its first match; once the first frame is seen, later
            // matches are ignored.
            for (qsizetype i = 0; i < markLines.size() && !framed; ++i)
                if (figures.marksMs[i] < 0 && text.endsWith(markLines[i]))
                    figures.marksMs[i] = double(clock.nsecsElapsed()) / 1e6;
            if (!framed && text.endsWith(QStringLiteral("first frame painted"))) {
                figures.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
                framed = true;
            }
            // With an empty settledLine the first-frame line itself passes this test; otherwise a
            // settledLine seen before the frame does not count.
            if (framed && !settled && (settledLine.isEmpty() || text.endsWith(settledLine))) {
                settled = true;
                QTimer::singleShot(settleMs, &loop, [&] {
                    figures.residentMb = residentMb(child);
                    loop.quit();
                });
            }
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);

    // Started before the child, so the times include creating the process.
    clock.start();
    child.start(program, arguments);
    loop.exec();

    const bool complete = figures.residentMb > 0;
    if (!complete && failure)
        *failure = child.state() == QProcess::Running
                       ? QStringLiteral("%1 did not reach its first screen in time").arg(program)
                       : QStringLiteral("%1 ended early: %2").arg(program, QString::fromUtf8(pending));
    // Ask first, then force after 5 seconds, so that the child has normally ended before the next
    // measurement starts.
    child.terminate();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    if (!complete)
        return std::nullopt;
    return figures;
}

} // namespace quilvo::bench
