#include "core/detached_task.h"

#include <exception>

namespace quilvo {

namespace {

// A named coroutine, not a lambda: its parameters live in its frame until it ends.
QCoro::Task<> watch(QCoro::Task<> task, const QLoggingCategory* category, FailureHandler onFailure) {
    QString failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Lỗi không xác định");
    }
    qCWarning(*category).noquote() << "A background task failed:" << failure;
    if (onFailure) {
        try {
            onFailure(failure);
        } catch (...) {
            qCWarning(*category) << "The failure handler itself failed";
        }
    }
}

} // namespace

void runDetached(QCoro::Task<> task, const QLoggingCategory& category, FailureHandler onFailure) {
    // The returned task is dropped on purpose: its frame lives until the watched task ends.
    watch(std::move(task), &category, std::move(onFailure));
}

} // namespace quilvo
