#include "views/board/WorkingCopyBranch.h"

#include "app/MenuBarViewModel.h"
#include "git/GitService.h"
#include "sessions/SessionMonitor.h"
#include "sessions/SessionPaths.h"

#include <QPointer>

namespace quorvel {

WorkingCopyBranch::WorkingCopyBranch(MenuBarViewModel* coordinator, QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator) {}

void WorkingCopyBranch::follow(const std::optional<QString>& workingCopy, const QString& projectPath) {
    if (workingCopy == m_workingCopy && projectPath == m_projectPath)
        return;
    m_workingCopy = workingCopy;
    m_projectPath = projectPath;
    refresh();
}

void WorkingCopyBranch::refresh() {
    if (!m_workingCopy || m_workingCopy->isEmpty())
        return;
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    read(QPointer<WorkingCopyBranch>(this));
}

QCoro::Task<void> WorkingCopyBranch::read(QPointer<WorkingCopyBranch> self) {
    self->m_reading = true;
    const QString workingCopy = *self->m_workingCopy;
    const QString projectPath = self->m_projectPath;
    const std::optional<QString> branch = co_await GitService::currentBranch(workingCopy);
    if (!self)
        co_return;
    self->m_reading = false;
    // A read for a working copy the board has left is of no use: the new one is read next.
    if (branch && !branch->isEmpty() && self->m_workingCopy == workingCopy &&
        self->m_projectPath == projectPath)
        self->record(workingCopy, projectPath, *branch);
    emit self->readFinished();
    if (self->m_readAgain) {
        self->m_readAgain = false;
        self->refresh();
    }
}

void WorkingCopyBranch::record(const QString& workingCopy, const QString& projectPath,
                               const QString& branch) {
    // The project's own checkout carries the project's link (its issue and pull request follow
    // the branch); a worktree only its workspace's branch.
    if (workspacePathKey(workingCopy) == workspacePathKey(projectPath)) {
        const auto link = m_coordinator->linker()->projectLinks().constFind(projectPath);
        if (link == m_coordinator->linker()->projectLinks().cend() || link->branch != branch) {
            m_coordinator->updateBranch(branch, workingCopy, projectPath);
            return;
        }
    }
    // Only a real change is handed on: the monitor drops a refresh it is computing when a branch
    // is set.
    SessionMonitor* monitor = m_coordinator->sessionMonitor();
    const QString key = workspacePathKey(workingCopy);
    for (const Project& project : monitor->projects())
        for (const Workspace& workspace : project.workspaces)
            if (workspacePathKey(workspace.path) == key && workspace.currentBranch != branch) {
                monitor->updateWorkspaceBranch(branch, workingCopy);
                return;
            }
}

} // namespace quorvel
