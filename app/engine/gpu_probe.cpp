#include "engine/gpu_probe.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "engine/tool_runner.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace quilvo {

namespace {

// The one answer of a probe: from the run or from the time limit, whichever comes first.
struct ProbeAnswer {
    QPromise<std::optional<qint64>> promise;
    bool given = false;

    void give(std::optional<qint64> value) {
        if (given)
            return;
        given = true;
        promise.addResult(value);
        promise.finish();
    }
};

QCoro::Task<> runProbe(QString program, std::shared_ptr<ProbeAnswer> answer) {
    std::optional<qint64> value;
    // Named before the wait: GCC 12 cannot build a braced list inside a co_await.
    const QStringList arguments{QStringLiteral("--query-gpu=memory.total"),
                                QStringLiteral("--format=csv,noheader,nounits")};
    try {
        const ToolResult result = co_await ToolRunner::run(program, arguments);
        if (result.exitCode == 0)
            value = parseTotalMemory(result.stdoutText);
    } catch (...) {
        // Not started, or failed: no GPU to speak of.
    }
    answer->give(value);
}

} // namespace

GpuProbe::GpuProbe(QString program, Millis limit)
    : m_program(std::move(program))
    , m_limit(limit) {}

QCoro::Task<std::optional<qint64>> GpuProbe::queryTotalMemoryMb() const {
    auto answer = std::make_shared<ProbeAnswer>();
    answer->promise.start();
    QFuture<std::optional<qint64>> future = answer->promise.future();
    QTimer::singleShot(m_limit, [answer] { answer->give(std::nullopt); });
    runDetached(runProbe(m_program, answer), lcEngine(), {});
    const std::optional<qint64> value = co_await future;
    co_return value;
}

std::optional<qint64> parseTotalMemory(const QString& stdoutText) {
    const QString first = stdoutText.trimmed().split(QLatin1Char('\n')).value(0).trimmed();
    bool ok = false;
    const qint64 value = first.toLongLong(&ok, 10);
    // (A memory size is never negative; a number past qint64 does not parse.)
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

bool gpuMeetsRequirement(std::optional<qint64> vramMb) {
    return vramMb && *vramMb >= 8000;
}

QString gpuLine(std::optional<qint64> vramMb) {
    if (!vramMb)
        return QStringLiteral("Không tìm thấy GPU NVIDIA — engine local cần GPU ≥ 8 GB");
    // Tenths of a GB, a tie going up: 8448 MiB is 8.25 GB, shown 8.3. Whole GBs first, so that
    // no number the program may print overflows.
    const qint64 mb = std::max<qint64>(*vramMb, 0);
    const qint64 tenths = mb / 1024 * 10 + (mb % 1024 * 10 + 512) / 1024;
    const QString gb = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    return QStringLiteral("GPU của bạn: ") + gb + QStringLiteral(" GB VRAM ") +
           (gpuMeetsRequirement(vramMb) ? QStringLiteral("— đạt yêu cầu") : QStringLiteral("— cần ≥ 8 GB"));
}

} // namespace quilvo
