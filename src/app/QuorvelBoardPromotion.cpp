// The board's launches waiting for their sessions: matching a launch to the session its agent
// wrote, setting launches aside and promoting them.
#include "app/QuorvelBoardViewModel.h"

#include "model/SessionKey.h"
#include "system/DebugLine.h"

#include <algorithm>

namespace quorvel {

// ---- promotion ----

namespace {

// What the two guesses may take.
struct GuessLimits {
    // Sessions no guess takes.
    std::function<bool(const AgentSession&)> taken;
    // A younger launch of the same folder and agent waits: sessions that started this late may
    // be its own, so they are left to it.
    std::optional<QDateTime> startedBefore;
    // An older launch of the same folder and agent is still unmatched: a session that started
    // before this launch was made is the older one's, never this one's.
    std::optional<QDateTime> startedFrom;
    // The launch's agent has ended: all it wrote is there, so the guesses need not wait for it.
    bool ended = false;
};

// Which session a launch became, by three rules in turn: its own identifier (a Claude Code launch
// is started with it); for Codex after 5 s the newest Codex session of its folder that started
// with it; for an issue launch after 12 s the most recently active session of its folder and agent
// that started with it.
std::optional<AgentSession> findLaunchedSession(const PendingSession& pending, bool forIssue,
                                                const QList<AgentSession>& sessions, const QDateTime& now,
                                                const GuessLimits& limits) {
    const qint64 ageMs = pending.createdAt.msecsTo(now);
    const QDateTime windowStart = limits.startedFrom.value_or(pending.createdAt.addMSecs(-2000));
    const auto candidate = [&](const AgentSession& session) {
        return session.projectPath == pending.projectPath && session.startedAt >= windowStart &&
               (!limits.startedBefore || session.startedAt < *limits.startedBefore) &&
               !(limits.taken && limits.taken(session));
    };

    for (const AgentSession& session : sessions) {
        if (sameSessionId(session.id, pending.id) && session.provider == pending.provider) {
            printDebugLine(QStringLiteral("🔵 [ResolveLinks] Exact pending ID matched: ") + pending.id);
            return session;
        }
    }

    if (pending.provider == Provider::codex && (ageMs > 5000 || limits.ended)) {
        const AgentSession* best = nullptr;
        for (const AgentSession& session : sessions) {
            if (session.provider != Provider::codex || !candidate(session))
                continue;
            if (!best || session.startedAt > best->startedAt)
                best = &session;
        }
        if (best) {
            printDebugLine(QStringLiteral("🔵 [ResolveLinks] Codex fallback promotion: ") + pending.id +
                           QStringLiteral(" → ") + best->id);
            return *best;
        }
    }

    if (!forIssue || (ageMs <= 12000 && !limits.ended))
        return std::nullopt;

    const AgentSession* best = nullptr;
    for (const AgentSession& session : sessions) {
        if (session.provider != pending.provider || sameSessionId(session.id, pending.id) ||
            !candidate(session))
            continue;
        if (!best || session.lastActive > best->lastActive ||
            (session.lastActive == best->lastActive && session.startedAt > best->startedAt))
            best = &session;
    }
    if (!best)
        return std::nullopt;
    printDebugLine(QStringLiteral("🔵 [ResolveLinks] Fallback promotion after timeout: ") + pending.id +
                   QStringLiteral(" → ") + best->id);
    return *best;
}

} // namespace

void QuorvelBoardViewModel::resolvePendingSession(const QList<AgentSession>& sessions,
                                                  const std::optional<QDateTime>& refreshedAt) {
    const QDateTime now = m_clock();
    // Every launch still waiting, oldest first: launches of one folder are matched in the order
    // they were made, so an older one never takes a younger one's session.
    struct Waiting {
        PendingSession launch;
        bool pending = false;
        bool forIssue = false;
        QString terminalKey;
    };
    QList<Waiting> waiting;
    if (m_pendingSession)
        waiting.append({*m_pendingSession, true, m_pendingIssueLinkKey.has_value(),
                        m_pendingIssueLaunchKey.value_or(m_pendingSession->id)});
    for (const SetAsideLaunch& launch : std::as_const(m_setAsideLaunches))
        waiting.append({launch.launch, false, launch.issueLinkKey.has_value(), launch.terminalKey});
    std::stable_sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) {
        return a.launch.createdAt < b.launch.createdAt;
    });

    // Each session goes to the launch whose time it fits: the last of the folder's launches made
    // before it started, so a session an older agent stamps after a younger launch was made
    // still goes to the older launch while that one is unmatched.
    const auto sameFolder = [](const PendingSession& a, const PendingSession& b) {
        return a.projectPath == b.projectPath && a.provider == b.provider;
    };
    QList<PendingSession> unmatched;
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        const Waiting& entry = waiting.at(i);
        GuessLimits limits;
        for (qsizetype j = i + 1; j < waiting.size() && !limits.startedBefore; ++j) {
            const PendingSession& younger = waiting.at(j).launch;
            if (sameFolder(younger, entry.launch))
                limits.startedBefore = younger.createdAt;
        }
        if (std::any_of(unmatched.cbegin(), unmatched.cend(),
                        [&](const PendingSession& older) { return sameFolder(older, entry.launch); }))
            limits.startedFrom = entry.launch.createdAt;
        const auto ended = m_endedLaunches.constFind(entry.terminalKey);
        limits.ended = ended != m_endedLaunches.constEnd();
        // A launch set aside never takes the session on screen or one that already has its work.
        QSet<QString> taken = m_claimedSessionKeys;
        if (!entry.pending) {
            if (m_activeTerminalKey)
                taken.insert(*m_activeTerminalKey);
            for (const IssueWorkLink& link : m_workLinks->links())
                if (link.sessionID)
                    taken.insert(*link.sessionID);
        }
        limits.taken = [&taken](const AgentSession& session) { return taken.contains(sessionKey(session)); };

        if (const auto found = findLaunchedSession(entry.launch, entry.forIssue, sessions, now, limits)) {
            if (entry.pending)
                promotePendingSession(*found);
            else
                promoteSetAsideLaunch(entry.launch.id, *found);
        } else if (limits.ended && refreshedAt && *refreshedAt > *ended) {
            // Its agent ended, and a look at the sessions since found none it wrote: nothing will
            // ever come of it.
            dropLaunch(entry.launch.id, entry.pending);
        } else {
            unmatched.append(entry.launch);
        }
    }
}

bool QuorvelBoardViewModel::noteLaunchEnded(const QString& terminalKey, const QDateTime& when) {
    const bool isLaunch =
        (m_pendingSession && m_pendingIssueLaunchKey.value_or(m_pendingSession->id) == terminalKey) ||
        std::any_of(m_setAsideLaunches.cbegin(), m_setAsideLaunches.cend(),
                    [&](const SetAsideLaunch& launch) { return launch.terminalKey == terminalKey; });
    if (isLaunch)
        m_endedLaunches.insert(terminalKey, when);
    return isLaunch;
}

void QuorvelBoardViewModel::promoteSetAsideLaunch(const QString& launchKey, const AgentSession& session) {
    const auto found =
        std::find_if(m_setAsideLaunches.cbegin(), m_setAsideLaunches.cend(),
                     [&](const SetAsideLaunch& launch) { return launch.launch.id == launchKey; });
    if (found == m_setAsideLaunches.cend())
        return;
    const SetAsideLaunch launch = *found;
    m_setAsideLaunches.erase(found);
    m_endedLaunches.remove(launch.terminalKey);
    emit setAsideLaunchesChanged();
    const QString newKey = sessionKey(session);
    m_claimedSessionKeys.insert(newKey);
    if (launch.issueLinkKey)
        attachSessionToWorkLink(*launch.issueLinkKey, newKey);
    if (launch.terminalKey != newKey && m_onSessionIDPromoted)
        m_onSessionIDPromoted(launch.terminalKey, newKey);
}

void QuorvelBoardViewModel::dropLaunch(const QString& launchKey, bool pending) {
    if (pending) {
        const QString terminalKey = m_pendingIssueLaunchKey.value_or(launchKey);
        m_endedLaunches.remove(terminalKey);
        setPendingIssueLinkKey(std::nullopt);
        setPendingWorktreeLaunchName(std::nullopt);
        setIsNewSession(false);
        selectSession(std::nullopt, true);
        emit launchGivenUp(terminalKey);
        return;
    }
    const auto found =
        std::find_if(m_setAsideLaunches.cbegin(), m_setAsideLaunches.cend(),
                     [&](const SetAsideLaunch& launch) { return launch.launch.id == launchKey; });
    if (found == m_setAsideLaunches.cend())
        return;
    const QString terminalKey = found->terminalKey;
    m_endedLaunches.remove(terminalKey);
    m_setAsideLaunches.erase(found);
    emit setAsideLaunchesChanged();
    emit launchGivenUp(terminalKey);
}

void QuorvelBoardViewModel::setPendingLaunchAside() {
    if (!m_pendingSession)
        return;
    m_setAsideLaunches.append(SetAsideLaunch{
        *m_pendingSession, m_pendingIssueLinkKey, m_pendingIssueLaunchKey, m_selectedWorkspacePath,
        m_pendingWorktreeLaunchName, m_pendingIssueLaunchKey.value_or(m_pendingSession->id)});
    setPendingIssueLaunchKey(std::nullopt);
    setPendingIssueLinkKey(std::nullopt);
    setPendingWorktreeLaunchName(std::nullopt);
    setPendingSession(std::nullopt);
    setIsNewSession(false);
    emit setAsideLaunchesChanged();
}

QList<PendingSession> QuorvelBoardViewModel::setAsideLaunches() const {
    QList<PendingSession> launches;
    launches.reserve(m_setAsideLaunches.size());
    for (const SetAsideLaunch& launch : m_setAsideLaunches)
        launches.append(launch.launch);
    return launches;
}

bool QuorvelBoardViewModel::resumeSetAsideLaunch(const QString& launchKey) {
    const auto found =
        std::find_if(m_setAsideLaunches.cbegin(), m_setAsideLaunches.cend(),
                     [&](const SetAsideLaunch& launch) { return launch.launch.id == launchKey; });
    if (found == m_setAsideLaunches.cend())
        return false;
    const SetAsideLaunch launch = *found;
    m_setAsideLaunches.erase(found);
    setSelectedSessionIDs({launch.launch.id});
    setPrimarySelectedSessionKey(launch.launch.id);
    setSelectedProjectPath(launch.launch.projectPath);
    setSelectedWorkspacePath(launch.workspacePath.value_or(launch.launch.projectPath));
    setIsNewSession(true);
    setPendingWorktreeLaunchName(launch.worktreeName);
    setPendingIssueLinkKey(launch.issueLinkKey);
    setPendingIssueLaunchKey(launch.issueLaunchKey);
    setPendingSession(launch.launch);
    setActiveTerminalKey(launch.terminalKey);
    setTerminalPresentationID(QUuid::createUuid());
    emit setAsideLaunchesChanged();
    return true;
}

void QuorvelBoardViewModel::attachSessionToWorkLink(const QString& linkKey, const QString& newKey) {
    if (auto link = m_workLinks->link(linkKey); link && !link->sessionID) {
        link->sessionID = newKey;
        link->isSessionConfirmed = true;
        m_workLinks->setLink(linkKey, *link);
    }
}

void QuorvelBoardViewModel::promotePendingSession(const AgentSession& session) {
    const QString newKey = sessionKey(session);
    m_claimedSessionKeys.insert(newKey);
    if (m_pendingIssueLinkKey)
        attachSessionToWorkLink(*m_pendingIssueLinkKey, newKey);
    std::optional<QString> oldKey = m_pendingIssueLaunchKey;
    if (!oldKey && m_pendingSession)
        oldKey = m_pendingSession->id;
    if (!oldKey)
        oldKey = m_activeTerminalKey;
    if (oldKey && *oldKey != newKey && m_onSessionIDPromoted)
        m_onSessionIDPromoted(*oldKey, newKey);
    if (oldKey)
        m_endedLaunches.remove(*oldKey);
    setPendingIssueLaunchKey(std::nullopt);
    setPendingIssueLinkKey(std::nullopt);
    setPendingSession(std::nullopt);
    if (m_activeTerminalKey == newKey)
        return;
    selectSession(session, false);
}

} // namespace quorvel
