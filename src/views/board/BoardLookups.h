#pragma once

#include "git/GitIdentity.h"
#include "model/AgentSession.h"
#include "model/PendingSession.h"
#include "model/Project.h"
#include "model/ProjectLink.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

class MenuBarViewModel;
class QuorvelBoardViewModel;

// What the board reads to work out which session, project, branch and folder its panes act on:
// the board view model's selection and the coordinator's lists, copied at one moment.
struct BoardSelection {
    std::optional<PendingSession> pendingSession;
    std::optional<QString> primarySelectedSessionKey;
    QSet<QString> selectedSessionIDs;
    bool isNewSession = false;
    std::optional<QString> selectedProjectPath;
    // The monitored projects narrowed to the provider filter, empty ones dropped.
    QList<Project> filteredProjects;
    // The pinned sessions narrowed to the provider filter.
    QList<AgentSession> pinnedSessions;
    QHash<QString, ProjectLink> projectLinks;
    // Every monitored project, of both agents.
    QList<Project> monitorProjects;

    static BoardSelection read(const MenuBarViewModel& coordinator, const QuorvelBoardViewModel& board);

    // The selected session, unless a launch is pending or a new session is being set up: looked up
    // by its key in the filtered projects, then among the pinned sessions.
    std::optional<AgentSession> selectedSession() const;
    // The monitored project whose folder is `path`, compared with "." and ".." resolved and
    // without leading or trailing "/".
    std::optional<Project> projectAtPath(const QString& path) const;
    // The selected session's project, or a one-session project made for its folder.
    std::optional<Project> selectedSessionProject() const;
    // The project at `path`, or one made for that folder holding `session` when given.
    Project projectForSelectedPath(const QString& path, const std::optional<AgentSession>& session) const;
    // The project the issues inspector shows.
    std::optional<Project> selectedBoardProject() const;
    // The project the toolbar, the Run button and the git status act on. A pending launch in a
    // folder the monitor does not list yet has none.
    std::optional<Project> activeProject() const;
    // The branch of the workspace holding the selected session, else the project link's branch.
    std::optional<QString> selectedSessionBranch() const;
    // The folder of the workspace (of `workspaces`) holding the selected session, else the
    // session's working directory, else `fallback`.
    QString sessionWorkingDirectory(const QString& fallback, const QList<Workspace>& workspaces) const;

    // The folder git actions run in: the selected session's working directory, else the active
    // project's folder, else "".
    QString gitWorkingDirectory() const;
    // The name of the worktree the selected session lives in, for the branch picker; none for the
    // main checkout or when no workspace holds it.
    std::optional<QString> branchPickerWorkspaceLabel() const;
    // Where the git status of the board comes from: the working folder and its branch. Empty when
    // the board has no project or no branch.
    GitIdentity gitIdentity() const;
};

} // namespace quorvel

namespace quorvel {

// Where "New…" starts a session: the monitored project whose folder is exactly the selected
// project path (none when the selected folder is not monitored), else, with no selected folder,
// the first project of the filtered list.
std::optional<Project> newSessionProject(const std::optional<QString>& selectedProjectPath,
                                         const QList<Project>& monitorProjects,
                                         const QList<Project>& filteredProjects);

} // namespace quorvel
