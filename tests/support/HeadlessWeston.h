#pragma once

#include <QString>

#include <chrono>

#include <sys/types.h>

namespace quorvel::test {

// A Weston compositor on its headless backend, for tests that run the app on native Wayland. It
// listens on a socket of its own in this process's XDG_RUNTIME_DIR, loads a module that gives it
// a keyboard seat (window activation follows the keyboard focus), and ends with this object or,
// should the test die first, with this process. Made before the QApplication, which picks its
// platform when it is made; it uses no Qt event loop.
class HeadlessWeston {
public:
    // The weston program, empty when it is not installed.
    static QString program();

    // Starts weston with the module at `seatModule` and waits (up to `timeout`) for its socket.
    explicit HeadlessWeston(const QString& seatModule,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~HeadlessWeston();
    HeadlessWeston(const HeadlessWeston&) = delete;
    HeadlessWeston& operator=(const HeadlessWeston&) = delete;

    bool isRunning() const { return m_pid > 0 && m_failure.isEmpty(); }
    // Why it is not running, with the end of its log.
    const QString& failure() const { return m_failure; }
    const QString& socketName() const { return m_socket; }

    // Points Qt applications made from now on in this process at this compositor.
    void makeDefaultDisplay() const;

private:
    QString logTail() const;
    void stop();

    pid_t m_pid = -1;
    QString m_runtimeDir;
    QString m_socket;
    QString m_logPath;
    QString m_failure;
};

} // namespace quorvel::test
