#include "views/popover/SessionRows.h"

#include "app/MenuBarViewModel.h"
#include "sessions/SessionMonitor.h"
#include "system/ProjectIcons.h"

namespace quorvel {

SessionRows::SessionRows(MenuBarViewModel* coordinator)
    : m_coordinator(coordinator) {}

void SessionRows::forgetTitles() {
    m_titles.clear();
    m_remakeAll = true;
}

void SessionRows::forgetIcons() {
    m_icons.clear();
    m_remakeAll = true;
}

void SessionRows::update(SessionListModel& model, const QList<const AgentSession*>& sessions) {
    // Icons only while the list mixes projects, icons are on, and for projects the monitor lists.
    const bool icons = !m_coordinator->selectedProject() && m_coordinator->settings()->showProjectIcons();
    if (icons != m_showIcons)
        m_remakeAll = true;
    m_showIcons = icons;
    m_listedPaths.reset();
    if (!m_remakeAll && updateChangedRows(model, sessions))
        return;
    // Titles of sessions no longer listed go once they are as many as the listed ones.
    if (m_titles.size() > 2 * sessions.size() + 64)
        m_titles.clear();
    QList<SessionRow> rows;
    rows.reserve(sessions.size());
    for (const AgentSession* session : sessions)
        rows.append(makeRow(*session));
    model.setRows(std::move(rows));
    m_remakeAll = false;
}

bool SessionRows::updateChangedRows(SessionListModel& model, const QList<const AgentSession*>& sessions) {
    if (model.rowCount() != sessions.size())
        return false;
    for (int i = 0; i < sessions.size(); ++i)
        if (model.row(i).session.id != sessions.at(i)->id)
            return false;
    for (int i = 0; i < sessions.size(); ++i)
        if (!(model.row(i).session == *sessions.at(i)))
            model.setRow(i, makeRow(*sessions.at(i)));
    return true;
}

SessionRow SessionRows::makeRow(const AgentSession& session) {
    SessionRow row;
    row.session = session;
    auto title = m_titles.find(session.id);
    if (title == m_titles.end() || !(title->session == session))
        title = m_titles.insert(session.id, Title{session, m_coordinator->sessionDisplayTitle(session),
                                                  m_coordinator->usesFallbackTitle(session)});
    row.title = title->text;
    row.generated = title->generated;
    if (m_showIcons) {
        if (!m_listedPaths) {
            m_listedPaths.emplace();
            for (const Project& project : m_coordinator->sessionMonitor()->projects())
                m_listedPaths->insert(project.path);
        }
        if (m_listedPaths->contains(session.projectPath))
            row.icon = icon(session.projectPath);
    }
    return row;
}

const QString& SessionRows::icon(const QString& path) {
    auto it = m_icons.constFind(path);
    if (it == m_icons.constEnd())
        it = m_icons.insert(path, projectIcon(path, *m_coordinator->preferences()));
    return *it;
}

} // namespace quorvel
