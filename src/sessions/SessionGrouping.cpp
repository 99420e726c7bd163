#include "sessions/SessionGrouping.h"

#include "git/GitService.h"
#include "model/SessionKey.h"
#include "sessions/SessionPaths.h"

#include <algorithm>

namespace quorvel {

namespace {

QString folderNameKey(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.section(QLatin1Char('/'), -1).toUpper().normalized(QString::NormalizationForm_C);
}

} // namespace

void sortSessionsByLastActive(QList<AgentSession>& sessions) {
    std::stable_sort(sessions.begin(), sessions.end(), [](const AgentSession& a, const AgentSession& b) {
        return a.lastActive > b.lastActive;
    });
}

QHash<QString, QList<AgentSession>> groupSessionsByProjectPath(const QList<AgentSession>& sessions) {
    QHash<QString, QList<AgentSession>> groups;
    for (const AgentSession& session : sessions)
        groups[session.projectPath].append(session);
    return groups;
}

bool projectNameAscending(const Project& first, const Project& second) {
    return folderNameKey(first.path) < folderNameKey(second.path);
}

void sortProjectsByFolderName(QList<Project>& projects) {
    QList<std::pair<QString, Project>> keyed;
    keyed.reserve(projects.size());
    for (Project& project : projects) {
        QString key = folderNameKey(project.path);
        keyed.append({std::move(key), std::move(project)});
    }
    // Equal folder names are ordered by full path, so the same projects always come out in the
    // same order and an unchanged list does not look changed.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.path < b.second.path;
    });
    projects.clear();
    for (auto& entry : keyed)
        projects.append(std::move(entry.second));
}

QList<Workspace> buildWorkspaces(const QString& directory, const QList<AgentSession>& sessions) {
    QList<Workspace> workspaces;
    workspaces.append(
        Workspace{QStringLiteral("main"), QStringLiteral("main"), directory, true, std::nullopt, {}});
    QStringList keys;
    for (const GitService::WorktreeEntry& entry : GitService::listWorktrees(directory)) {
        workspaces.append(Workspace{entry.name, entry.name, entry.path, false, std::nullopt, {}});
        keys.append(workspacePathKey(entry.path));
    }
    for (const AgentSession& session : sessions) {
        qsizetype target = 0;
        if (!keys.isEmpty()) {
            const QString d = workspacePathKey(session.workingDirectory.value_or(session.projectPath));
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const QString& key = keys.at(i);
                if (d == key ||
                    (d.startsWith(key) && d.size() > key.size() && d.at(key.size()) == QLatin1Char('/'))) {
                    target = i + 1;
                    break;
                }
            }
        }
        workspaces[target].sessions.append(session);
    }
    return workspaces;
}

Project buildProject(const QString& directory, QList<AgentSession> sessions,
                     const QHash<QString, QString>& branchSnapshot) {
    sortSessionsByLastActive(sessions);
    QList<Workspace> workspaces = buildWorkspaces(directory, sessions);
    for (Workspace& workspace : workspaces) {
        const auto branch = branchSnapshot.constFind(workspacePathKey(workspace.path));
        if (branch != branchSnapshot.constEnd())
            workspace.currentBranch = *branch;
    }
    return Project{directory, directory, std::move(sessions), std::move(workspaces)};
}

QList<Project> groupSessionsIntoProjects(QList<AgentSession> sessions,
                                         const QHash<QString, HookEvent>& eventsByKey,
                                         const QHash<QString, QString>& branchSnapshot) {
    for (AgentSession& session : sessions) {
        std::optional<QString> cwd;
        if (!eventsByKey.isEmpty()) {
            const auto event = eventsByKey.constFind(sessionKey(session));
            if (event != eventsByKey.constEnd() && event->cwd) {
                const QString trimmed = event->cwd->trimmed();
                if (!trimmed.isEmpty())
                    cwd = trimmed;
            }
        }
        session.workingDirectory = cwd ? *cwd : session.projectPath;
        session.projectPath = parentProjectPath(session.projectPath);
    }
    // Moved, not copied, into their groups and on into their projects: every copy of the whole
    // list is fresh memory for the cold refresh to fault in.
    QHash<QString, QList<AgentSession>> groups;
    for (AgentSession& session : sessions)
        groups[session.projectPath].append(std::move(session));
    sessions = {};
    QList<Project> projects;
    projects.reserve(groups.size());
    for (auto it = groups.begin(); it != groups.end(); ++it)
        projects.append(buildProject(it.key(), std::move(it.value()), branchSnapshot));
    sortProjectsByFolderName(projects);
    return projects;
}

} // namespace quorvel
