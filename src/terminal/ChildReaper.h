#pragma once

#include <sys/types.h>

namespace quorvel {

// Finishes off a child that its terminal has let go of. The child has already been sent
// SIGHUP and SIGTERM; when the grace period is over its process groups get SIGKILL and the
// child is reaped on the main thread, without any SIGCHLD handler (QProcess keeps its own).
// The child stays unreaped (a zombie at worst) until then, so its process group id cannot be
// reused by an unrelated process before the kill. Children still pending when the program
// exits are killed then.
class ChildReaper {
public:
    // Takes over `pid`; `foregroundGroup` is the terminal's foreground process group when it
    // differs from the child's own (a job started by an interactive shell), else 0.
    static void adopt(pid_t pid, pid_t foregroundGroup);
    static constexpr int kGracePeriodMs = 1500;
};

} // namespace quorvel
