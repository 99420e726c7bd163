#include "views/board/BoardLookups.h"

#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"

namespace quorvel {

namespace {

bool holdsSession(const Workspace& workspace, const QString& sessionId) {
    return std::any_of(workspace.sessions.cbegin(), workspace.sessions.cend(),
                       [&](const AgentSession& s) { return s.id == sessionId; });
}

Project madeProject(const QString& path, const std::optional<AgentSession>& session) {
    Project project;
    project.id = path;
    project.path = path;
    if (session)
        project.sessions.append(*session);
    return project;
}

} // namespace

BoardSelection BoardSelection::read(const MenuBarViewModel& coordinator, const QuorvelBoardViewModel& board) {
    BoardSelection selection;
    selection.pendingSession = board.pendingSession();
    selection.primarySelectedSessionKey = board.primarySelectedSessionKey();
    selection.selectedSessionIDs = board.selectedSessionIDs();
    selection.isNewSession = board.isNewSession();
    selection.selectedProjectPath = board.selectedProjectPath();
    selection.filteredProjects = coordinator.filteredProjects();
    selection.pinnedSessions = coordinator.pinnedSessions();
    selection.projectLinks = coordinator.linker()->projectLinks();
    selection.monitorProjects = coordinator.sessionMonitor()->projects();
    return selection;
}

std::optional<AgentSession> BoardSelection::selectedSession() const {
    if (pendingSession)
        return std::nullopt;
    std::optional<QString> key = primarySelectedSessionKey;
    if (!key && !selectedSessionIDs.isEmpty())
        key = *selectedSessionIDs.cbegin();
    if (!key || isNewSession)
        return std::nullopt;
    for (const Project& project : filteredProjects)
        for (const AgentSession& session : project.sessions)
            if (sessionKey(session) == *key)
                return session;
    for (const AgentSession& session : pinnedSessions)
        if (sessionKey(session) == *key)
            return session;
    return std::nullopt;
}

std::optional<Project> BoardSelection::projectAtPath(const QString& path) const {
    const QString wanted = RepositoryLinker::folderMatchKey(path);
    for (const Project& project : monitorProjects)
        if (RepositoryLinker::folderMatchKey(project.path) == wanted)
            return project;
    return std::nullopt;
}

std::optional<Project> BoardSelection::selectedSessionProject() const {
    const std::optional<AgentSession> session = selectedSession();
    if (!session)
        return std::nullopt;
    if (auto project = projectAtPath(session->projectPath))
        return project;
    return madeProject(session->projectPath, session);
}

Project BoardSelection::projectForSelectedPath(const QString& path,
                                               const std::optional<AgentSession>& session) const {
    if (auto project = projectAtPath(path))
        return *project;
    return madeProject(path, session);
}

std::optional<Project> BoardSelection::selectedBoardProject() const {
    if (selectedProjectPath)
        return projectForSelectedPath(*selectedProjectPath, selectedSession());
    return selectedSessionProject();
}

std::optional<Project> BoardSelection::activeProject() const {
    if (pendingSession)
        return projectAtPath(pendingSession->projectPath);
    if (selectedProjectPath)
        if (auto project = projectAtPath(*selectedProjectPath))
            return project;
    return selectedSessionProject();
}

std::optional<QString> BoardSelection::selectedSessionBranch() const {
    const std::optional<Project> project = activeProject();
    if (!project)
        return std::nullopt;
    if (const std::optional<AgentSession> session = selectedSession()) {
        for (const Workspace& workspace : project->workspaces) {
            if (!holdsSession(workspace, session->id))
                continue;
            if (workspace.currentBranch)
                return workspace.currentBranch;
            break;
        }
    }
    const auto link = projectLinks.constFind(project->path);
    if (link == projectLinks.cend())
        return std::nullopt;
    return link->branch;
}

QString BoardSelection::sessionWorkingDirectory(const QString& fallback,
                                                const QList<Workspace>& workspaces) const {
    const std::optional<AgentSession> session = selectedSession();
    if (!session)
        return fallback;
    for (const Workspace& workspace : workspaces)
        if (holdsSession(workspace, session->id))
            return workspace.path;
    return session->workingDirectory.value_or(fallback);
}

QString BoardSelection::gitWorkingDirectory() const {
    if (const auto session = selectedSession(); session && session->workingDirectory)
        return *session->workingDirectory;
    if (const auto project = activeProject())
        return project->path;
    return QString();
}

std::optional<QString> BoardSelection::branchPickerWorkspaceLabel() const {
    const std::optional<AgentSession> session = selectedSession();
    const std::optional<Project> project = activeProject();
    if (!session || !project)
        return std::nullopt;
    for (const Workspace& workspace : project->workspaces) {
        if (!holdsSession(workspace, session->id))
            continue;
        if (workspace.isMain)
            return std::nullopt;
        return workspace.name;
    }
    return std::nullopt;
}

GitIdentity BoardSelection::gitIdentity() const {
    const std::optional<Project> project = activeProject();
    const std::optional<QString> branch = selectedSessionBranch();
    if (!project || !branch)
        return {};
    return {sessionWorkingDirectory(project->path, project->workspaces), *branch};
}

} // namespace quorvel

namespace quorvel {

std::optional<Project> newSessionProject(const std::optional<QString>& selectedProjectPath,
                                         const QList<Project>& monitorProjects,
                                         const QList<Project>& filteredProjects) {
    if (selectedProjectPath) {
        for (const Project& project : monitorProjects)
            if (project.path == *selectedProjectPath)
                return project;
        return std::nullopt;
    }
    if (filteredProjects.isEmpty())
        return std::nullopt;
    return filteredProjects.constFirst();
}

} // namespace quorvel
