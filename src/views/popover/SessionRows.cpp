#include "views/popover/SessionRows.h"

#include "app/MenuBarViewModel.h"
#include "sessions/SessionMonitor.h"
#include "system/ProjectIcons.h"

#include <QSet>

namespace quorvel {

SessionRows::SessionRows(MenuBarViewModel* coordinator)
    : m_coordinator(coordinator) {}

QList<SessionRow> SessionRows::build() {
    const QList<AgentSession> sessions = m_coordinator->displayedSessions();
    // Icons only while the list mixes projects, icons are on, and for projects the monitor lists.
    const bool icons = !m_coordinator->selectedProject() && m_coordinator->showProjectIcons();
    QSet<QString> listedPaths;
    if (icons)
        for (const Project& project : m_coordinator->sessionMonitor()->projects())
            listedPaths.insert(project.path);

    QHash<QString, Title> titles;
    titles.reserve(sessions.size());
    QList<SessionRow> rows;
    rows.reserve(sessions.size());
    for (const AgentSession& session : sessions) {
        SessionRow row;
        row.session = session;
        auto cached = m_titles.constFind(session.id);
        Title title;
        if (cached != m_titles.constEnd() && cached->session == session) {
            title = *cached;
        } else {
            title.session = session;
            title.text = m_coordinator->sessionDisplayTitle(session);
            title.generated = m_coordinator->usesFallbackTitle(session);
        }
        row.title = title.text;
        row.generated = title.generated;
        titles.insert(session.id, std::move(title));
        if (icons && listedPaths.contains(session.projectPath))
            row.icon = icon(session.projectPath);
        rows.append(std::move(row));
    }
    m_titles = std::move(titles);
    return rows;
}

const QString& SessionRows::icon(const QString& path) {
    auto it = m_icons.constFind(path);
    if (it == m_icons.constEnd())
        it = m_icons.insert(path, projectIcon(path, *m_coordinator->preferences()));
    return *it;
}

} // namespace quorvel
