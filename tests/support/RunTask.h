#pragma once

#include "support/AwaitTask.h"

#include <QtGlobal>

#include <exception>
#include <optional>
#include <utility>

namespace quorvel::test {

// Runs a task to its end in a nested event loop and gives its value; an exception the task
// throws is thrown again here (QCoro::waitFor would lose it and hang). A task that has not
// finished after `timeoutMs` aborts the test program.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 60000) {
    TaskOutcome<T> outcome = awaitTask<T>(std::move(task), timeoutMs);
    if (!outcome.finished)
        qFatal("runTask: the task did not finish in %d ms", timeoutMs);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Runs a task that is expected to throw E and gives the error; a task that succeeds or throws
// something else gives none (check with QVERIFY(result)).
template <typename E, typename T>
std::optional<E> runTaskExpecting(QCoro::Task<T> task) {
    TaskOutcome<T> outcome = awaitTask<T>(std::move(task));
    return outcome.template errorAs<E>();
}

} // namespace quorvel::test
