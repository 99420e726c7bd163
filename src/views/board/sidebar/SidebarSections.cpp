#include "views/board/sidebar/SidebarSections.h"

#include "model/SessionKey.h"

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

    const std::optional<PendingSession> pending =
        inputs.pending && inputs.pending->provider == filters.provider ? inputs.pending : std::nullopt;
    bool pendingPlaced = false;
    for (const Project& project : inputs.projects) {
        SidebarSection section = projectSection(project, icon);
        section.rows = projectRows ? projectRows(project) : liveProjectRows(project, filters, rowModel);
        if (pending && pending->projectPath == project.path) {
            section.rows.append(pendingRow(*pending));
            pendingPlaced = true;
        }
        sections.append(std::move(section));
    }

    if (pending && !pendingPlaced) {
        SidebarSection section;
        section.id = QStringLiteral("pending:") + pending->projectPath;
        section.kind = SidebarSectionKind::pending;
        section.projectId = pending->projectPath;
        section.projectPath = pending->projectPath;
        section.title = projectDisplayName(pending->projectPath);
        section.icon = icon(pending->projectPath);
        section.rows.append(pendingRow(*pending));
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
