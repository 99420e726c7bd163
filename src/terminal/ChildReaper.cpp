#include "terminal/ChildReaper.h"

#include <QObject>
#include <QTimer>

#include <mutex>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Children not yet reaped, so that a quitting program kills what it started.
struct PendingChildren {
    std::mutex mutex;
    std::set<pid_t> pids;
    ~PendingChildren() {
        for (pid_t pid : pids) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
    }
};

PendingChildren& pending() {
    static PendingChildren children;
    return children;
}

class Reaping : public QObject {
public:
    Reaping(pid_t pid, pid_t foregroundGroup)
        : m_pid(pid)
        , m_foregroundGroup(foregroundGroup) {
        {
            std::lock_guard lock(pending().mutex);
            pending().pids.insert(pid);
        }
        QTimer::singleShot(ChildReaper::kGracePeriodMs, this, &Reaping::killAndReap);
    }

private:
    void killAndReap() {
        // The unreaped child still holds its pid, so the group id is still its own.
        ::kill(-m_pid, SIGKILL);
        // A job group of an interactive shell: only while it still belongs to our session.
        if (m_foregroundGroup > 0 && m_foregroundGroup != m_pid && ::getsid(m_foregroundGroup) == m_pid)
            ::kill(-m_foregroundGroup, SIGKILL);
        ::kill(m_pid, SIGKILL);
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, &Reaping::tryReap);
        poll->start();
        tryReap();
    }

    void tryReap() {
        if (m_pid <= 0)
            return;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0)
            return;
        // Reaped, or not ours any more (ECHILD): either way nothing is left to wait for.
        {
            std::lock_guard lock(pending().mutex);
            pending().pids.erase(m_pid);
        }
        deleteLater();
        m_pid = 0;
        if (auto* poll = findChild<QTimer*>())
            poll->stop();
    }

    pid_t m_pid;
    pid_t m_foregroundGroup;
};

} // namespace

void ChildReaper::adopt(pid_t pid, pid_t foregroundGroup) {
    new Reaping(pid, foregroundGroup);
}

} // namespace quorvel
