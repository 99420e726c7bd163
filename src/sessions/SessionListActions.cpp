#include "sessions/SessionMonitor.h"

#include "model/SessionKey.h"
#include "sessions/SessionPaths.h"

namespace quorvel {

void SessionMonitor::dismissSession(const QString& key) {
    QSet<QString> pinned = m_pinnedSessionIds;
    pinned.remove(key);
    setPinnedSessionIds(pinned);
    QSet<QString> dismissed = m_dismissedSessionIds;
    dismissed.insert(key);
    setDismissedSessionIds(dismissed);
    refreshSessions();
}

void SessionMonitor::dismissSessions(const QSet<QString>& keys) {
    if (keys.isEmpty())
        return;
    setPinnedSessionIds(QSet<QString>(m_pinnedSessionIds).subtract(keys));
    setDismissedSessionIds(QSet<QString>(m_dismissedSessionIds).unite(keys));
    refreshSessions();
}

void SessionMonitor::undismissSession(const QString& key) {
    QSet<QString> dismissed = m_dismissedSessionIds;
    dismissed.remove(key);
    setDismissedSessionIds(dismissed);
    refreshSessions();
}

void SessionMonitor::undismissSessions(const QSet<QString>& keys) {
    if (keys.isEmpty())
        return;
    for (const QString& key : keys) {
        QSet<QString> dismissed = m_dismissedSessionIds;
        dismissed.remove(key);
        setDismissedSessionIds(dismissed);
    }
    refreshSessions();
}

void SessionMonitor::restoreDismissedSessions(const QString& projectPath) {
    QStringList keys;
    for (const AgentSession& session : std::as_const(m_dismissedSessions)) {
        if (session.projectPath == projectPath)
            keys.append(sessionKey(session));
    }
    if (keys.isEmpty())
        return;
    for (const QString& key : std::as_const(keys)) {
        QSet<QString> dismissed = m_dismissedSessionIds;
        dismissed.remove(key);
        setDismissedSessionIds(dismissed);
    }
    refreshSessions();
}

void SessionMonitor::pinSession(const QString& key) {
    QSet<QString> pinned = m_pinnedSessionIds;
    pinned.insert(key);
    setPinnedSessionIds(pinned);
    refreshSessions();
}

void SessionMonitor::pinSessions(const QSet<QString>& keys) {
    if (keys.isEmpty())
        return;
    setPinnedSessionIds(QSet<QString>(m_pinnedSessionIds).unite(keys));
    refreshSessions();
}

void SessionMonitor::unpinSession(const QString& key) {
    QSet<QString> pinned = m_pinnedSessionIds;
    pinned.remove(key);
    setPinnedSessionIds(pinned);
    refreshSessions();
}

void SessionMonitor::unpinSessions(const QSet<QString>& keys) {
    if (keys.isEmpty())
        return;
    setPinnedSessionIds(QSet<QString>(m_pinnedSessionIds).subtract(keys));
    refreshSessions();
}

void SessionMonitor::renameSession(const QString& key, const QString& name) {
    // A refresh already under way still carries the old name; it must not be applied.
    ++m_refreshGeneration;
    const QString trimmed = name.trimmed();
    std::optional<QString> newName;
    QHash<QString, QString> names = m_customNameOverrides;
    if (trimmed.isEmpty()) {
        names.remove(key);
    } else {
        names.insert(key, trimmed);
        newName = trimmed;
    }
    setCustomNameOverrides(names);

    auto patch = [&](QList<AgentSession>& sessions) {
        bool changed = false;
        for (AgentSession& session : sessions) {
            if (session.customName != newName && sessionKey(session) == key) {
                session.customName = newName;
                changed = true;
            }
        }
        return changed;
    };
    bool projectsChanged = false;
    for (Project& project : m_projects) {
        projectsChanged |= patch(project.sessions);
        for (Workspace& workspace : project.workspaces)
            projectsChanged |= patch(workspace.sessions);
    }
    if (projectsChanged) {
        invalidateCandidates();
        emit this->projectsChanged();
    }
    if (patch(m_dismissedSessions)) {
        invalidateCandidates();
        emit dismissedSessionsChanged();
    }
}

void SessionMonitor::updateWorkspaceBranch(const QString& branch, const QString& path) {
    ++m_refreshGeneration;
    const QString target = workspacePathKey(path);
    bool changed = false;
    for (Project& project : m_projects) {
        for (Workspace& workspace : project.workspaces) {
            if (workspacePathKey(workspace.path) == target && workspace.currentBranch != branch) {
                workspace.currentBranch = branch;
                changed = true;
            }
        }
    }
    if (changed) {
        emit projectsChanged();
        setLastRefresh(QDateTime::currentDateTimeUtc());
    }
}

} // namespace quorvel
