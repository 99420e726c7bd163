#include "views/board/RecordBranch.h"

#include "app/MenuBarViewModel.h"
#include "app/RepositoryLinker.h"
#include "sessions/SessionMonitor.h"
#include "sessions/SessionPaths.h"

namespace quorvel {

void recordCheckedOutBranch(MenuBarViewModel& coordinator, const QString& workingCopy,
                            const QString& projectPath, const QString& branch) {
    // The project's own checkout carries the project's link (its issue and pull request follow
    // the branch); a worktree only its workspace's branch.
    if (workspacePathKey(workingCopy) == workspacePathKey(projectPath)) {
        const auto link = coordinator.linker()->projectLinks().constFind(projectPath);
        if (link == coordinator.linker()->projectLinks().cend() || link->branch != branch) {
            coordinator.updateBranch(branch, workingCopy, projectPath);
            return;
        }
    }
    // Only a real change is handed on: the monitor drops a refresh it is computing when a branch
    // is set.
    SessionMonitor* monitor = coordinator.sessionMonitor();
    const QString key = workspacePathKey(workingCopy);
    for (const Project& project : monitor->projects())
        for (const Workspace& workspace : project.workspaces)
            if (workspacePathKey(workspace.path) == key && workspace.currentBranch != branch) {
                monitor->updateWorkspaceBranch(branch, workingCopy);
                return;
            }
}

} // namespace quorvel
