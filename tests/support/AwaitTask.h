#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace quorvel::test {

// What a finished task gave: its value, or the exception it threw.
template <typename T>
struct TaskOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;
    bool finished = false;

    bool ok() const { return finished && !error; }

    // The thrown exception as E, or none when it threw something else (or nothing).
    template <typename E>
    std::optional<E> errorAs() const {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
    // what() of the thrown exception, empty when none.
    QString errorText() const {
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("<non-standard exception>");
        }
    }
};

namespace detail {
template <typename T>
QCoro::Task<void> captureOutcome(QCoro::Task<T> task, TaskOutcome<T>* out, QEventLoop* loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value.emplace();
        } else {
            out->value = co_await task;
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
    loop->quit();
}
} // namespace detail

// Runs the event loop until `task` finishes (or `timeoutMs` passes: then finished is false).
// Unlike QCoro::waitFor, an exception of the task is captured rather than lost.
template <typename T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 15000) {
    TaskOutcome<T> outcome;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    detail::captureOutcome<T>(std::move(task), &outcome, &loop);
    if (!outcome.finished)
        loop.exec();
    return outcome;
}

} // namespace quorvel::test
