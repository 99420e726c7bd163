#include "model/Project.h"

#include <algorithm>

namespace quorvel {

namespace {

// The sessions of `provider`; the list itself (shared, not copied) when every session is one.
QList<AgentSession> sessionsOf(const QList<AgentSession>& sessions, Provider provider) {
    if (std::all_of(sessions.cbegin(), sessions.cend(),
                    [provider](const AgentSession& s) { return s.provider == provider; }))
        return sessions;
    QList<AgentSession> kept;
    for (const AgentSession& session : sessions) {
        if (session.provider == provider)
            kept.append(session);
    }
    return kept;
}

} // namespace

bool Workspace::hasRunningSession() const {
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [](const AgentSession& s) { return s.state == SessionState::running; });
}

size_t qHash(const Workspace& workspace, size_t seed) noexcept {
    seed = qHashMulti(seed, workspace.id, workspace.name, workspace.path, workspace.isMain,
                      workspace.currentBranch.has_value());
    if (workspace.currentBranch)
        seed = qHash(*workspace.currentBranch, seed);
    seed = ::qHash(workspace.sessions.size(), seed);
    for (const AgentSession& session : workspace.sessions)
        seed = qHash(session, seed);
    return seed;
}

std::optional<Project> Project::filteredByProvider(Provider provider) const {
    QList<AgentSession> kept = sessionsOf(sessions, provider);
    if (kept.isEmpty())
        return std::nullopt;
    Project narrowed{id, path, std::move(kept), workspaces};
    for (qsizetype i = 0; i < workspaces.size(); ++i) {
        // Only a workspace that loses sessions is copied.
        QList<AgentSession> mine = sessionsOf(workspaces.at(i).sessions, provider);
        if (mine.size() != workspaces.at(i).sessions.size())
            narrowed.workspaces[i].sessions = std::move(mine);
    }
    return narrowed;
}

} // namespace quorvel
