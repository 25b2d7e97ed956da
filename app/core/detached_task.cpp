#include "core/detached_task.h"

#include "core/user_facing_error.h"

#include <exception>

namespace quilvo {

namespace {

// A named coroutine, not a lambda: its parameters live in its frame until it ends.
QCoro::Task<> watch(QCoro::Task<> task, const QLoggingCategory* category, FailureHandler onFailure) {
    QString failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (...) {
        // Logged either way; only a text written for the user goes on to the screen.
        failure = userFacingText(std::current_exception(), *category);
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
