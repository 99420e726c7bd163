#pragma once

#include "model/AgentSession.h"
#include "model/PendingSession.h"
#include "model/Project.h"
#include "views/board/sidebar/SidebarMenus.h"
#include "views/board/sidebar/SidebarRowModel.h"
#include "views/board/sidebar/SidebarSessionFilters.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// One row of the sidebar list: a session (live, pinned or dismissed), the pending launch, or a
// project's workspace tabs.
struct SidebarRow {
    // The session key, or the pending launch key: what the list's selection holds.
    QString key;
    SidebarRowKind kind = SidebarRowKind::live;
    AgentSession session;
    SidebarRowModel model;
    std::optional<PendingSession> pending;
    // The tabs' workspaces.
    QList<Workspace> workspaces;

    bool operator==(const SidebarRow&) const = default;
};

enum class SidebarSectionKind { pinned, project, pending };

// One collapsible section: its header and its rows.
struct SidebarSection {
    // "pinned", "project:" and the project's id, or "pending:" and the launch folder.
    QString id;
    SidebarSectionKind kind = SidebarSectionKind::project;
    QString projectId;
    QString projectPath;
    // "Pinned", or the project's folder name upper-cased.
    QString title;
    bool hasRunningSession = false;
    // The project's icon; empty while icons are hidden.
    QString icon;
    QList<SidebarRow> rows;

    bool operator==(const SidebarSection&) const = default;
};

// Everything the list is built from.
struct SidebarInputs {
    // The coordinator's projects, narrowed to the provider shown.
    QList<Project> projects;
    QList<AgentSession> pinned;
    QList<AgentSession> dismissed;
    std::optional<PendingSession> pending;
    // Launches set aside for another session, still waiting for their sessions.
    QList<PendingSession> setAside;
    bool showDismissed = false;
    SessionSectionFilters filters;
};

using RowModelLookup = std::function<const SidebarRowModel&(const AgentSession&)>;
using ProjectIconLookup = std::function<QString(const QString& path)>;
// The session rows of one project in the live view (a caller may keep them between builds).
using ProjectRowsLookup = std::function<QList<SidebarRow>(const Project&)>;

// The session rows of one project section in the live view, without the launch row.
QList<SidebarRow> liveProjectRows(const Project& project, const SessionSectionFilters& filters,
                                  const RowModelLookup& rowModel);

// The list as it is to be shown: the pinned section (live view only, when it has rows), one
// section per project (kept while filters hide all of its sessions), and a section for a launch in
// a folder that has none. Without `projectRows` each project's rows are made by liveProjectRows.
QList<SidebarSection> buildSidebarSections(const SidebarInputs& inputs, const RowModelLookup& rowModel,
                                           const ProjectIconLookup& icon,
                                           const ProjectRowsLookup& projectRows = {});

// The number the "Sessions" row shows: every session of the provider's projects.
int sessionBadgeCount(const QList<Project>& projects);

} // namespace quorvel
