#pragma once

#include "model/AgentSession.h"
#include "model/HookEvent.h"
#include "model/Project.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvel {

// Stable sort, newest `lastActive` first.
void sortSessionsByLastActive(QList<AgentSession>& sessions);

// One list per distinct `projectPath`, each in input order; the map has no defined order.
QHash<QString, QList<AgentSession>> groupSessionsByProjectPath(const QList<AgentSession>& sessions);

// Whether the first project comes before the second by folder name: the last path component,
// upper-cased without regard to locale, compared by code points.
bool projectNameAscending(const Project& first, const Project& second);
void sortProjectsByFolderName(QList<Project>& projects);

// The listed sessions of a refresh as projects with their main checkout and worktrees, sorted by
// folder name. Each session's working directory comes from its hook event's "cwd" when it has
// one; worktree sessions are counted under their parent project. Lists each project's
// ".claude/worktrees" folder; touches nothing else.
QList<Project> groupSessionsIntoProjects(QList<AgentSession> sessions,
                                         const QHash<QString, HookEvent>& eventsByKey,
                                         const QHash<QString, QString>& branchSnapshot);

// The workspaces of one project directory: "main", then one per worktree folder.
QList<Workspace> buildWorkspaces(const QString& directory, const QList<AgentSession>& sessions);
Project buildProject(const QString& directory, QList<AgentSession> sessions,
                     const QHash<QString, QString>& branchSnapshot);

} // namespace quorvel
