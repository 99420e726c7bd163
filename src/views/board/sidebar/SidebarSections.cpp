#include "views/board/sidebar/SidebarSections.h"

#include "model/SessionKey.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

SidebarRow sessionRow(const AgentSession& session, SidebarRowKind kind, const RowModelLookup& rowModel) {
    SidebarRow row;
    row.key = sessionKey(session);
    row.kind = kind;
    row.session = session;
    row.model = rowModel(session);
    return row;
}

SidebarRow pendingRow(const PendingSession& pending) {
    SidebarRow row;
    row.key = pending.id;
    row.kind = SidebarRowKind::pending;
    row.pending = pending;
    return row;
}

bool anyRunning(const QList<AgentSession>& sessions) {
    return std::any_of(sessions.begin(), sessions.end(),
                       [](const AgentSession& s) { return s.state == SessionState::running; });
}

SidebarSection projectSection(const Project& project, const ProjectIconLookup& icon) {
    SidebarSection section;
    section.id = QStringLiteral("project:") + project.id;
    section.kind = SidebarSectionKind::project;
    section.projectId = project.id;
    section.projectPath = project.path;
    section.title = projectDisplayName(project.path);
    section.hasRunningSession = anyRunning(project.sessions);
    section.icon = icon(project.path);
    return section;
}

} // namespace

QList<SidebarRow> liveProjectRows(const Project& project, const SessionSectionFilters& filters,
                                  const RowModelLookup& rowModel) {
    const SessionTitleLookup titleOf = [&](const AgentSession& s) { return rowModel(s).title; };
    QList<SidebarRow> rows;
    const QList<AgentSession> sessions = sectionSessions(project, filters, titleOf);
    rows.reserve(sessions.size());
    for (const AgentSession& s : sessions)
        rows.append(sessionRow(s, SidebarRowKind::live, rowModel));
    return rows;
}

QList<SidebarSection> buildSidebarSections(const SidebarInputs& inputs, const RowModelLookup& rowModel,
                                           const ProjectIconLookup& icon,
                                           const ProjectRowsLookup& projectRows) {
    const SessionTitleLookup titleOf = [&](const AgentSession& s) { return rowModel(s).title; };
    const SessionSectionFilters& filters = inputs.filters;
    QList<SidebarSection> sections;

    if (inputs.showDismissed) {
        for (const Project& project : dismissedViewProjects(inputs.dismissed, filters.provider)) {
            SidebarSection section = projectSection(project, icon);
            for (const AgentSession& s : dismissedSectionSessions(project.sessions, filters.query, titleOf))
                section.rows.append(sessionRow(s, SidebarRowKind::dismissed, rowModel));
            sections.append(std::move(section));
        }
        return sections;
    }

    const QList<AgentSession> pinned =
        pinnedSectionSessions(inputs.pinned, filters.statuses, filters.query, titleOf);
    if (!pinned.isEmpty()) {
        SidebarSection section;
        section.id = QStringLiteral("pinned");
        section.kind = SidebarSectionKind::pinned;
        section.title = QStringLiteral("Pinned");
        for (const AgentSession& s : pinned)
            section.rows.append(sessionRow(s, SidebarRowKind::pinned, rowModel));
        sections.append(std::move(section));
    }

    // The launch rows of the provider shown: the pending launch, then those set aside.
    QList<PendingSession> launches;
    if (inputs.pending)
        launches.append(*inputs.pending);
    launches.append(inputs.setAside);
    launches.removeIf([&](const PendingSession& launch) { return launch.provider != filters.provider; });
    QSet<QString> placed;
    for (const Project& project : inputs.projects) {
        SidebarSection section = projectSection(project, icon);
        section.rows = projectRows ? projectRows(project) : liveProjectRows(project, filters, rowModel);
        // With worktrees shown, a project of several workspaces lists the chosen one's sessions
        // under tabs that choose it.
        if (filters.showExperimentalWorktrees && project.workspaces.size() > 1) {
            SidebarRow tabs;
            tabs.key = QStringLiteral("workspaces:") + project.id;
            tabs.kind = SidebarRowKind::workspaceTabs;
            tabs.workspaces = project.workspaces;
            section.rows.prepend(tabs);
        }
        for (const PendingSession& launch : launches)
            if (launch.projectPath == project.path) {
                section.rows.append(pendingRow(launch));
                placed.insert(launch.id);
            }
        sections.append(std::move(section));
    }

    // Launches in folders no project lists yet: one section per folder.
    for (const PendingSession& launch : launches) {
        if (placed.contains(launch.id))
            continue;
        const QString id = QStringLiteral("pending:") + launch.projectPath;
        const auto existing = std::find_if(sections.begin(), sections.end(),
                                           [&](const SidebarSection& section) { return section.id == id; });
        if (existing != sections.end()) {
            existing->rows.append(pendingRow(launch));
            continue;
        }
        SidebarSection section;
        section.id = id;
        section.kind = SidebarSectionKind::pending;
        section.projectId = launch.projectPath;
        section.projectPath = launch.projectPath;
        section.title = projectDisplayName(launch.projectPath);
        section.icon = icon(launch.projectPath);
        section.rows.append(pendingRow(launch));
        sections.append(std::move(section));
    }
    return sections;
}

int sessionBadgeCount(const QList<Project>& projects) {
    int count = 0;
    for (const Project& project : projects)
        count += int(project.sessions.size());
    return count;
}

} // namespace quorvel
