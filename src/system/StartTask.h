#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <concepts>
#include <type_traits>
#include <utility>

// Work that outlives the call starting it. A QCoro task rethrows what it throws only to whoever
// awaits it, so a task started and dropped loses its exception without a trace: every task that
// nobody awaits is started through startTask, which awaits it, logs what it throws
// (com.tavrik.Quorvel.Tasks, a warning naming the task) and lets nothing escape.
//
// The task is tied to a context object: its continuation runs only while the context lives. The
// task's own body holds what it touches after a co_await through a QPointer and checks it.
namespace quorvel {

namespace startTaskDetail {

// Logs the exception being handled (call it only inside a catch block).
void logFailure(const char* name, const char* contextClass);

struct NoContinuation {
    void operator()() const {}
};

template <typename T, typename Continuation>
QCoro::Task<void> awaitAndLog(QPointer<QObject> context, const char* name, const char* contextClass,
                              QCoro::Task<T> task, Continuation continuation) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            if (context)
                continuation();
        } else {
            T value = co_await task;
            if (context) {
                if constexpr (std::invocable<Continuation&, T>)
                    continuation(std::move(value));
                else
                    continuation();
            }
        }
    } catch (...) {
        logFailure(name, contextClass);
    }
}

// Hands the work's end over from the event loop, as a QFutureWatcher does, also when it is done
// already: the continuation never runs inside the startTask call, before its caller has gone on.
template <typename T>
QCoro::Task<T> awaitFuture(QFuture<T> future) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

} // namespace startTaskDetail

// Runs `task` to its end without the caller awaiting it. `name` (a string literal) names it in
// the log. `context` must not be null.
template <typename T>
void startTask(QObject* context, const char* name, QCoro::Task<T>&& task) {
    Q_ASSERT(context);
    startTaskDetail::awaitAndLog(QPointer<QObject>(context), name, context->metaObject()->className(),
                                 std::move(task), startTaskDetail::NoContinuation{});
}

// As above, then calls `continuation` with the task's result (or with nothing) once the task has
// ended, unless `context` has been destroyed meanwhile. What the continuation throws is logged too.
template <typename T, typename Continuation>
requires std::invocable<Continuation&> ||
    (!std::is_void_v<T> && std::invocable<Continuation&, T>)void startTask(QObject* context, const char* name,
                                                                           QCoro::Task<T>&& task,
                                                                           Continuation continuation) {
    Q_ASSERT(context);
    startTaskDetail::awaitAndLog(QPointer<QObject>(context), name, context->metaObject()->className(),
                                 std::move(task), std::move(continuation));
}

// Work for a thread pool (QtConcurrent::run), awaited on the GUI thread and handed to
// `continuation` as above: what it throws is logged, and the continuation runs only while `context`
// lives.
template <typename T, typename Continuation>
requires std::invocable<Continuation&> ||
    (!std::is_void_v<T> && std::invocable<Continuation&, T>)void startTask(QObject* context, const char* name,
                                                                           QFuture<T> future,
                                                                           Continuation continuation) {
    startTask(context, name, startTaskDetail::awaitFuture(std::move(future)), std::move(continuation));
}

} // namespace quorvel
