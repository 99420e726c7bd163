#include "views/board/sidebar/SidebarNewWork.h"

#include "app/QuorvelBoardViewModel.h"
#include "app/RepositoryLinker.h"
#include "model/SessionKey.h"
#include "views/common/TextMatch.h"

#include <QCollator>

#include <algorithm>

namespace quorvel {

std::optional<Project> projectForPath(const QString& path, const QList<Project>& projects) {
    const QString key = RepositoryLinker::folderMatchKey(path);
    for (const Project& project : projects)
        if (RepositoryLinker::folderMatchKey(project.path) == key)
            return project;
    return std::nullopt;
}

std::optional<Project> currentProject(const QuorvelBoardViewModel& board, const QList<Project>& projects,
                                      const QList<AgentSession>& setApart) {
    std::optional<QString> key = board.primarySelectedSessionKey();
    if (!key) {
        if (board.selectedSessionIDs().isEmpty())
            return std::nullopt;
        // Any member will do; the smallest keeps the choice the same from one call to the next.
        const QSet<QString>& selected = board.selectedSessionIDs();
        key = *std::min_element(selected.begin(), selected.end());
    }
    if (const auto& pending = board.pendingSession(); pending && pending->id == *key)
        return projectForPath(pending->projectPath, projects);
    for (const Project& project : projects)
        for (const AgentSession& session : project.sessions)
            if (sessionKey(session) == *key)
                return project;
    for (const AgentSession& session : setApart) {
        if (sessionKey(session) != *key)
            continue;
        if (auto project = projectForPath(session.projectPath, projects))
            return project;
        Project own;
        own.id = session.projectPath;
        own.path = session.projectPath;
        return own;
    }
    return std::nullopt;
}

QString workspacePathForNewSession(const Project& project, bool showExperimentalWorktrees,
                                   const QHash<QString, QString>& workspaceSelections) {
    if (project.workspaces.size() < 2 || !showExperimentalWorktrees)
        return project.path;
    const QString chosen = workspaceSelections.value(project.id, QStringLiteral("main"));
    for (const Workspace& workspace : project.workspaces)
        if (workspace.id == chosen)
            return workspace.path;
    return project.path;
}

QList<LinkedRepoEntry> linkedLocalRepos(const QList<MonitoredRepo>& repos) {
    QList<LinkedRepoEntry> entries;
    QHash<QString, int> foldedCounts;
    for (const MonitoredRepo& repo : repos) {
        if (repo.localPath.isEmpty())
            continue;
        entries.append({repo, repo.displayName()});
        ++foldedCounts[foldForMatch(repo.displayName())];
    }
    for (LinkedRepoEntry& entry : entries)
        if (foldedCounts.value(foldForMatch(entry.label)) >= 2 && !entry.repo.fullName().isEmpty())
            entry.label = entry.repo.fullName();
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&](const LinkedRepoEntry& a, const LinkedRepoEntry& b) {
        const int byLabel = collator.compare(a.label, b.label);
        if (byLabel != 0)
            return byLabel < 0;
        return collator.compare(a.repo.localPath, b.repo.localPath) < 0;
    });
    return entries;
}

bool offersNewWorktree(bool showExperimentalWorktrees, Provider provider, bool hasProject) {
    return showExperimentalWorktrees && provider == Provider::claude && hasProject;
}

} // namespace quorvel
