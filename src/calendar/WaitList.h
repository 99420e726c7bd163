#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <utility>
#include <vector>

namespace quorvel {

// Coroutines waiting for something an object will announce (a connection came up, a write
// ended). Each waiter is resumed once, from the event loop, while the owner lives; when the
// owner goes first they are never resumed. (Awaiting a queued signal instead breaks when it is
// emitted twice before the first delivery: the second delivery reaches a finished awaiter.)
class WaitList {
public:
    explicit WaitList(QObject* owner)
        : m_owner(owner) {}
    WaitList(const WaitList&) = delete;
    WaitList& operator=(const WaitList&) = delete;

    struct Awaiter {
        WaitList* list;
        bool await_ready() { return false; }
        void await_suspend(std::coroutine_handle<> handle) { list->m_waiting.push_back(handle); }
        void await_resume() {}
    };
    Awaiter wait() { return Awaiter{this}; }

    void resumeAll() {
        for (std::coroutine_handle<> handle : std::exchange(m_waiting, {}))
            QMetaObject::invokeMethod(
                m_owner, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

private:
    QObject* m_owner;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace quorvel
