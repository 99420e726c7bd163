#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel::test {

// Runs a task to its end in a nested event loop and gives its value; an exception the task
// throws is thrown again here (QCoro::waitFor would lose it and hang). A task that has not
// finished after `timeoutMs` aborts the test program.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 60000) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, [&] {
            if (!done)
                qFatal("runTask: the task did not finish in %d ms", timeoutMs);
        });
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Runs a task that is expected to throw E and gives the error; a task that succeeds or throws
// something else fails the calling test with a message (check with QVERIFY(result)).
template <typename E, typename T>
std::optional<E> runTaskExpecting(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const E& error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace quorvel::test
