#include "views/board/sidebar/SidebarSessionFilters.h"

#include "sessions/SessionGrouping.h"
#include "views/common/FolderNameOrder.h"
#include "views/common/TextMatch.h"

#include <algorithm>

namespace quorvel {

namespace {

// Keeps the sessions whose title holds the (trimmed, folded) query.
void keepMatching(QList<AgentSession>& sessions, const QString& query, const SessionTitleLookup& titleOf) {
    const QString folded = foldForMatch(query);
    if (folded.isEmpty())
        return;
    sessions.removeIf([&](const AgentSession& s) { return !containsFolded(titleOf(s), folded); });
}

void keepStatuses(QList<AgentSession>& sessions, const QSet<SessionState>& statuses) {
    if (statuses.isEmpty())
        return;
    sessions.removeIf([&](const AgentSession& s) { return !statuses.contains(s.state); });
}

} // namespace

bool passesStatusTest(const AgentSession& session, const QSet<SessionState>& statuses) {
    return statuses.isEmpty() || statuses.contains(session.state);
}

QList<AgentSession> sectionSessions(const Project& project, const SessionSectionFilters& filters,
                                    const SessionTitleLookup& titleOf) {
    QList<AgentSession> sessions = project.sessions;
    if (filters.showExperimentalWorktrees && project.workspaces.size() >= 2) {
        const QString chosen = filters.workspaceSelections.value(project.id, QStringLiteral("main"));
        const auto workspace = std::find_if(project.workspaces.begin(), project.workspaces.end(),
                                            [&](const Workspace& w) { return w.id == chosen; });
        if (workspace != project.workspaces.end()) {
            sessions.clear();
            for (const AgentSession& s : workspace->sessions)
                if (s.provider == filters.provider)
                    sessions.append(s);
        }
    }
    keepStatuses(sessions, filters.statuses);
    keepMatching(sessions, filters.query, titleOf);
    sortSessionsByLastActive(sessions);
    return sessions;
}

QList<AgentSession> dismissedSectionSessions(const QList<AgentSession>& sessions, const QString& query,
                                             const SessionTitleLookup& titleOf) {
    QList<AgentSession> result = sessions;
    keepMatching(result, query, titleOf);
    sortSessionsByLastActive(result);
    return result;
}

QList<AgentSession> pinnedSectionSessions(const QList<AgentSession>& pinned,
                                          const QSet<SessionState>& statuses, const QString& query,
                                          const SessionTitleLookup& titleOf) {
    QList<AgentSession> result = pinned;
    keepStatuses(result, statuses);
    keepMatching(result, query, titleOf);
    sortSessionsByLastActive(result);
    return result;
}

QList<Project> dismissedViewProjects(const QList<AgentSession>& dismissed, Provider provider) {
    const QHash<QString, QList<AgentSession>> groups = groupSessionsByProjectPath(dismissed);
    // The groups come in no order of their own: start from the folders' paths, so projects whose
    // folder names are equal always come out in the same order.
    QStringList paths = groups.keys();
    std::sort(paths.begin(), paths.end());
    QList<Project> projects;
    projects.reserve(paths.size());
    for (const QString& path : paths) {
        Project project;
        project.id = path;
        project.path = path;
        project.sessions = groups.value(path);
        sortSessionsByLastActive(project.sessions);
        projects.append(std::move(project));
    }
    orderProjectsByFolderName(projects);
    QList<Project> narrowed;
    for (const Project& project : projects)
        if (auto kept = project.filteredByProvider(provider))
            narrowed.append(std::move(*kept));
    return narrowed;
}

} // namespace quorvel
