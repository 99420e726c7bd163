#pragma once

#include "model/MonitoredRepo.h"
#include "model/Project.h"
#include "model/Provider.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

class QuorvelBoardViewModel;

// The project whose normalised path equals the normalised `path` (".", ".." and surrounding "/"
// ignored), among the monitor's projects.
std::optional<Project> projectForPath(const QString& path, const QList<Project>& projects);

// The project new work goes into by default: the pending launch's project when the launch is
// selected, else the project of the selected session among all the monitor's projects. A
// selected session that is pinned or dismissed (`setApart`, taken out of the projects) gives
// the project of its folder, or its folder alone when no project lists it.
std::optional<Project> currentProject(const QuorvelBoardViewModel& board, const QList<Project>& projects,
                                      const QList<AgentSession>& setApart = {});

// Where a new session of this project starts: the chosen workspace while worktrees are on and
// the project has two or more, else the project's folder.
QString workspacePathForNewSession(const Project& project, bool showExperimentalWorktrees,
                                   const QHash<QString, QString>& workspaceSelections);

// A linked repository as the new-work menu lists it.
struct LinkedRepoEntry {
    MonitoredRepo repo;
    QString label;
};

// The linked repositories with a local folder, labelled by name (by full name where two names
// fold to the same text) and ordered by label, then folder, numbers by value, ignoring case.
QList<LinkedRepoEntry> linkedLocalRepos(const QList<MonitoredRepo>& repos);

// "New Worktree" is offered while worktrees are on, the provider shown is Claude (Codex takes no
// worktree name), and there is a project to put it in.
bool offersNewWorktree(bool showExperimentalWorktrees, Provider provider, bool hasProject);

} // namespace quorvel
