#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace quilvo::test {

// The settled outcome of a task: its value, or the exception it ended with.
template <typename T> struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;

    bool ok() const { return value.has_value(); }

    // The exception as E, or nothing when it ended otherwise.
    template <typename E> std::optional<E> errorAs() const {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }

    // What the exception says, for a failure message; empty when the task ended well.
    std::string errorWhat() const {
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
        }
        return "(an exception that says nothing)";
    }
};

template <typename T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value.emplace();
        } else {
            // A named result first: GCC 12 mishandles assigning a co_await result directly.
            T result = co_await std::move(task);
            outcome.value.emplace(std::move(result));
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Runs the event loop until the task has settled. (QCoro::waitFor alone never returns when the
// task throws.)
template <typename T> Outcome<T> settle(QCoro::Task<T>&& task) {
    return QCoro::waitFor(capture(std::move(task)));
}

} // namespace quilvo::test
