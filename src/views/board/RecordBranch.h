#pragma once

#include <QString>

namespace quorvel {

class MenuBarViewModel;

// Records the branch read in a working copy with the coordinator: the project's own checkout
// through updateBranch (its links follow), a worktree as its workspace's branch. Only a change is
// recorded.
void recordCheckedOutBranch(MenuBarViewModel& coordinator, const QString& workingCopy,
                            const QString& projectPath, const QString& branch);

} // namespace quorvel
