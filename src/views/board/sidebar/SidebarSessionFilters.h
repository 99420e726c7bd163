#pragma once

#include "model/AgentSession.h"
#include "model/Project.h"
#include "model/Provider.h"
#include "model/SessionState.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

// A session's title as its row shows it; the text filter searches nothing else.
using SessionTitleLookup = std::function<QString(const AgentSession&)>;

// What narrows the sessions of the sidebar's sections.
struct SessionSectionFilters {
    // Empty: every state passes.
    QSet<SessionState> statuses;
    // As typed; trimmed before use, an empty query passes everything.
    QString query;
    Provider provider = Provider::claude;
    bool showExperimentalWorktrees = false;
    // Project id → the workspace chosen in its section ("main" when none).
    QHash<QString, QString> workspaceSelections;
};

bool passesStatusTest(const AgentSession& session, const QSet<SessionState>& statuses);

// The sessions of one project section in the live view, newest first: the chosen workspace's
// sessions of the provider shown when worktrees are on and the project has two or more
// workspaces (the whole project when the chosen one is gone), then the state and text filters.
QList<AgentSession> sectionSessions(const Project& project, const SessionSectionFilters& filters,
                                    const SessionTitleLookup& titleOf);

// The sessions of one project section in the dismissed view: only the text filter applies.
QList<AgentSession> dismissedSectionSessions(const QList<AgentSession>& sessions, const QString& query,
                                             const SessionTitleLookup& titleOf);

// The pinned section: the state and text filters, newest first.
QList<AgentSession> pinnedSectionSessions(const QList<AgentSession>& pinned,
                                          const QSet<SessionState>& statuses, const QString& query,
                                          const SessionTitleLookup& titleOf);

// The projects of the dismissed view: the dismissed sessions grouped by project folder (newest
// first within each), ordered by folder name, narrowed to the provider shown; projects left with
// nothing are dropped.
QList<Project> dismissedViewProjects(const QList<AgentSession>& dismissed, Provider provider);

} // namespace quorvel
