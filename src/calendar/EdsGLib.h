#pragma once

// Small C++ helpers over GLib for the Evolution Data Server backend. Include libecal (or glib)
// before this header and before any Qt header: GIO has a struct member named "signals".

#include <gio/gio.h>

#include <QString>

#include <coroutine>
#include <functional>
#include <utility>

namespace quorvel::eds {

// One reference to a GObject, released with the holder.
template <typename T>
class GRef {
public:
    GRef() = default;
    // Takes over a reference the caller owns.
    static GRef adopt(T* object) {
        GRef ref;
        ref.m_object = object;
        return ref;
    }
    // Adds a reference of its own.
    static GRef share(T* object) {
        if (object)
            g_object_ref(object);
        return adopt(object);
    }
    GRef(const GRef& other)
        : m_object(other.m_object) {
        if (m_object)
            g_object_ref(m_object);
    }
    GRef(GRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)) {}
    GRef& operator=(GRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GRef() {
        if (m_object)
            g_object_unref(m_object);
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// A GError slot for one call, freed with the holder.
struct ErrorSlot {
    GError* error = nullptr;
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() { g_clear_error(&error); }
    GError** out() { return &error; }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// Awaits one GIO-style asynchronous call: `start` begins it with the ready callback and its
// data. GIO calls back from the main loop, also when the call was cancelled, so the awaiting
// coroutine always resumes.
class AsyncCall {
public:
    using Start = std::function<void(GAsyncReadyCallback, gpointer)>;
    explicit AsyncCall(Start start)
        : m_start(std::move(start)) {}
    // co_await may await a copy; only a call not started yet is ever copied.
    AsyncCall(const AsyncCall& other)
        : m_start(other.m_start) {}
    AsyncCall& operator=(const AsyncCall&) = delete;
    ~AsyncCall() {
        if (m_result)
            g_object_unref(m_result);
    }

    bool await_ready() { return false; }
    bool await_suspend(std::coroutine_handle<> handle) {
        m_handle = handle;
        m_starting = true;
        m_start(&AsyncCall::ready, this);
        m_starting = false;
        return !m_done; // answered already: go on at once
    }
    GAsyncResult* await_resume() { return m_result; }

private:
    static void ready(GObject*, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<AsyncCall*>(data);
        self->m_result = G_ASYNC_RESULT(g_object_ref(result));
        self->m_done = true;
        if (!self->m_starting)
            self->m_handle.resume();
    }

    Start m_start;
    std::coroutine_handle<> m_handle;
    GAsyncResult* m_result = nullptr;
    bool m_starting = false;
    bool m_done = false;
};

// Awaits a call that reports its end through a destroy-notify of its data (libecal's instance
// generation): `start` begins it with the data and the notify.
class NotifiedCall {
public:
    using Start = std::function<void(gpointer, GDestroyNotify)>;
    explicit NotifiedCall(Start start)
        : m_start(std::move(start)) {}
    NotifiedCall(const NotifiedCall& other)
        : m_start(other.m_start) {}
    NotifiedCall& operator=(const NotifiedCall&) = delete;

    bool await_ready() { return false; }
    bool await_suspend(std::coroutine_handle<> handle) {
        m_handle = handle;
        m_starting = true;
        m_start(this, &NotifiedCall::finished);
        m_starting = false;
        return !m_done;
    }
    void await_resume() {}

private:
    static void finished(gpointer data) {
        auto* self = static_cast<NotifiedCall*>(data);
        self->m_done = true;
        if (!self->m_starting)
            self->m_handle.resume();
    }

    Start m_start;
    std::coroutine_handle<> m_handle;
    bool m_starting = false;
    bool m_done = false;
};

} // namespace quorvel::eds
