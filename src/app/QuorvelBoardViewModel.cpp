#include "app/QuorvelBoardViewModel.h"

#include "model/SessionKey.h"
#include "system/DebugLine.h"

#include <algorithm>

namespace quorvel {

namespace {

bool samePending(const std::optional<PendingSession>& a, const std::optional<PendingSession>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->id == b->id && a->projectPath == b->projectPath && a->displayName == b->displayName &&
           a->createdAt == b->createdAt && a->provider == b->provider;
}

// The agent may write a UUID it was given in another case than the launch key: identifiers shaped
// like UUIDs are the same session whatever their case.
bool sameSessionId(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QUuid left = QUuid::fromString(a);
    return !left.isNull() && a.size() == 36 && b.size() == 36 && left == QUuid::fromString(b);
}

template <typename T, typename Signal>
void assign(QuorvelBoardViewModel* self, T& member, const T& value, Signal signal) {
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}

} // namespace

// ---- workspace binding ----

QuorvelBoardViewModel::WorkspaceBinding::WorkspaceBinding(QuorvelBoardViewModel* model, QString projectPath)
    : m_model(model)
    , m_projectPath(std::move(projectPath)) {}

QString QuorvelBoardViewModel::WorkspaceBinding::value() const {
    if (!m_model)
        return QStringLiteral("main");
    return m_model->workspaceSelections().value(m_projectPath, QStringLiteral("main"));
}

void QuorvelBoardViewModel::WorkspaceBinding::setValue(const QString& workspaceId) const {
    if (!m_model)
        return;
    m_model->m_workspaceSelections.insert(m_projectPath, workspaceId);
    emit m_model->workspaceSelectionsChanged();
}

// ---- construction and properties ----

QuorvelBoardViewModel::QuorvelBoardViewModel(IssueWorkLinkStore* workLinks, QObject* parent)
    : QObject(parent)
    , m_workLinks(workLinks)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_terminalPresentationID(QUuid::createUuid()) {
    Q_ASSERT(workLinks);
    connect(m_workLinks, &IssueWorkLinkStore::linksChanged, this,
            &QuorvelBoardViewModel::issueWorkLinksChanged);
}

void QuorvelBoardViewModel::setSelectedSessionIDs(const QSet<QString>& value) {
    assign(this, m_selectedSessionIDs, value, &QuorvelBoardViewModel::selectedSessionIDsChanged);
}
void QuorvelBoardViewModel::setPrimarySelectedSessionKey(const std::optional<QString>& value) {
    assign(this, m_primarySelectedSessionKey, value,
           &QuorvelBoardViewModel::primarySelectedSessionKeyChanged);
}
void QuorvelBoardViewModel::setSelectedProjectPath(const std::optional<QString>& value) {
    assign(this, m_selectedProjectPath, value, &QuorvelBoardViewModel::selectedProjectPathChanged);
}
void QuorvelBoardViewModel::setSelectedWorkspacePath(const std::optional<QString>& value) {
    assign(this, m_selectedWorkspacePath, value, &QuorvelBoardViewModel::selectedWorkspacePathChanged);
}
void QuorvelBoardViewModel::setIsNewSession(bool value) {
    assign(this, m_isNewSession, value, &QuorvelBoardViewModel::isNewSessionChanged);
}
void QuorvelBoardViewModel::setActiveTerminalKey(const std::optional<QString>& value) {
    assign(this, m_activeTerminalKey, value, &QuorvelBoardViewModel::activeTerminalKeyChanged);
}
void QuorvelBoardViewModel::setTerminalPresentationID(const QUuid& value) {
    assign(this, m_terminalPresentationID, value, &QuorvelBoardViewModel::terminalPresentationIDChanged);
}
void QuorvelBoardViewModel::setOnSessionIDPromoted(PromotionAction action) {
    m_onSessionIDPromoted = std::move(action);
    emit onSessionIDPromotedChanged();
}
void QuorvelBoardViewModel::setWorkspaceSelections(const QHash<QString, QString>& value) {
    assign(this, m_workspaceSelections, value, &QuorvelBoardViewModel::workspaceSelectionsChanged);
}
void QuorvelBoardViewModel::setSelectionByProvider(const QHash<Provider, SavedProviderSelection>& value) {
    m_selectionByProvider = value;
    emit selectionByProviderChanged();
}
void QuorvelBoardViewModel::setShowNewWorktreeSheet(bool value) {
    assign(this, m_showNewWorktreeSheet, value, &QuorvelBoardViewModel::showNewWorktreeSheetChanged);
}
void QuorvelBoardViewModel::setNewWorktreeProjectPath(const std::optional<QString>& value) {
    assign(this, m_newWorktreeProjectPath, value, &QuorvelBoardViewModel::newWorktreeProjectPathChanged);
}
void QuorvelBoardViewModel::setNewWorktreeName(const QString& value) {
    assign(this, m_newWorktreeName, value, &QuorvelBoardViewModel::newWorktreeNameChanged);
}
void QuorvelBoardViewModel::setPendingWorktreeLaunchName(const std::optional<QString>& value) {
    assign(this, m_pendingWorktreeLaunchName, value,
           &QuorvelBoardViewModel::pendingWorktreeLaunchNameChanged);
}
void QuorvelBoardViewModel::setIsInspectorVisible(bool value) {
    assign(this, m_isInspectorVisible, value, &QuorvelBoardViewModel::isInspectorVisibleChanged);
}
void QuorvelBoardViewModel::setSelectedIssueID(const std::optional<qint64>& value) {
    assign(this, m_selectedIssueID, value, &QuorvelBoardViewModel::selectedIssueIDChanged);
}
const IssueWorkLinkStore::LinkMap& QuorvelBoardViewModel::issueWorkLinks() const {
    return m_workLinks->links();
}
void QuorvelBoardViewModel::setIssueWorkLinks(const IssueWorkLinkStore::LinkMap& links) {
    m_workLinks->setLinks(links);
}
void QuorvelBoardViewModel::setPendingIssueLinkKey(const std::optional<QString>& value) {
    assign(this, m_pendingIssueLinkKey, value, &QuorvelBoardViewModel::pendingIssueLinkKeyChanged);
}
void QuorvelBoardViewModel::setPendingIssueLaunchKey(const std::optional<QString>& value) {
    assign(this, m_pendingIssueLaunchKey, value, &QuorvelBoardViewModel::pendingIssueLaunchKeyChanged);
}
void QuorvelBoardViewModel::setPendingSession(const std::optional<PendingSession>& value) {
    if (samePending(m_pendingSession, value))
        return;
    m_pendingSession = value;
    emit pendingSessionChanged();
}

std::optional<QString> QuorvelBoardViewModel::selectedSessionID() const {
    std::optional<QString> key = m_primarySelectedSessionKey;
    if (!key && !m_selectedSessionIDs.isEmpty())
        key = *m_selectedSessionIDs.constBegin();
    if (!key)
        return std::nullopt;
    if (const auto parsed = parseSessionKey(*key))
        return parsed->sessionId;
    return key;
}

// ---- selection ----

void QuorvelBoardViewModel::showSessionKey(const AgentSession& session, bool renewPresentation) {
    const QString key = sessionKey(session);
    // A selection restored with its terminal key (switchProviderSelection) shows what was there.
    if (renewPresentation && m_activeTerminalKey != key)
        emit sessionChosen(key);
    setSelectedProjectPath(session.projectPath);
    setSelectedWorkspacePath(session.workingDirectory.value_or(session.projectPath));
    setIsNewSession(false);
    setPendingWorktreeLaunchName(std::nullopt);
    setPendingIssueLaunchKey(std::nullopt);
    setPendingSession(std::nullopt);
    setActiveTerminalKey(key);
    if (renewPresentation)
        setTerminalPresentationID(QUuid::createUuid());
}

void QuorvelBoardViewModel::selectSession(const std::optional<AgentSession>& session,
                                          bool renewPresentation) {
    if (!session) {
        setSelectedSessionIDs({});
        setPrimarySelectedSessionKey(std::nullopt);
        setSelectedProjectPath(std::nullopt);
        setSelectedWorkspacePath(std::nullopt);
        setActiveTerminalKey(std::nullopt);
        setPendingIssueLaunchKey(std::nullopt);
        setPendingSession(std::nullopt);
        if (renewPresentation)
            setTerminalPresentationID(QUuid::createUuid());
        return;
    }
    const QString key = sessionKey(*session);
    setSelectedSessionIDs({key});
    setPrimarySelectedSessionKey(key);
    showSessionKey(*session, renewPresentation);
}

void QuorvelBoardViewModel::activateSession(const AgentSession& session, bool renewPresentation) {
    setPrimarySelectedSessionKey(sessionKey(session));
    showSessionKey(session, renewPresentation);
}

void QuorvelBoardViewModel::reconcileSelection(const QSet<QString>& previousSelection) {
    if (m_selectedSessionIDs.isEmpty()) {
        setPrimarySelectedSessionKey(std::nullopt);
        return;
    }
    if (m_selectedSessionIDs.size() == 1) {
        setPrimarySelectedSessionKey(*m_selectedSessionIDs.constBegin());
        return;
    }
    const QSet<QString> added = QSet<QString>(m_selectedSessionIDs).subtract(previousSelection);
    if (added.size() == 1) {
        setPrimarySelectedSessionKey(*added.constBegin());
        return;
    }
    if (m_primarySelectedSessionKey && m_selectedSessionIDs.contains(*m_primarySelectedSessionKey))
        return;
    setPrimarySelectedSessionKey(*m_selectedSessionIDs.constBegin());
}

void QuorvelBoardViewModel::saveSelection(Provider provider) {
    auto selections = m_selectionByProvider;
    selections.insert(provider, SavedProviderSelection{m_selectedSessionIDs, m_primarySelectedSessionKey,
                                                       m_selectedProjectPath, m_selectedWorkspacePath,
                                                       m_activeTerminalKey});
    setSelectionByProvider(selections);
}

void QuorvelBoardViewModel::clearSelection() {
    setSelectedSessionIDs({});
    setPrimarySelectedSessionKey(std::nullopt);
    setSelectedProjectPath(std::nullopt);
    setSelectedWorkspacePath(std::nullopt);
    setActiveTerminalKey(std::nullopt);
}

void QuorvelBoardViewModel::switchProviderSelection(Provider provider,
                                                    const std::optional<QSet<QString>>& validKeys) {
    const auto it = m_selectionByProvider.constFind(provider);
    if (it == m_selectionByProvider.constEnd()) {
        clearSelection();
    } else {
        const SavedProviderSelection saved = *it;
        bool restored = true;
        if (validKeys) {
            const QSet<QString> kept = QSet<QString>(saved.sessionIDs).intersect(*validKeys);
            if (kept.isEmpty()) {
                clearSelection();
                restored = false;
            } else {
                setSelectedSessionIDs(kept);
                if (saved.primarySessionKey && kept.contains(*saved.primarySessionKey))
                    setPrimarySelectedSessionKey(saved.primarySessionKey);
                else
                    setPrimarySelectedSessionKey(*kept.constBegin());
            }
        } else {
            setSelectedSessionIDs(saved.sessionIDs);
            setPrimarySelectedSessionKey(saved.primarySessionKey);
        }
        if (restored) {
            setSelectedProjectPath(saved.projectPath);
            setSelectedWorkspacePath(saved.workspacePath);
            setActiveTerminalKey(saved.terminalKey);
        }
    }
    setTerminalPresentationID(QUuid::createUuid());
}

QuorvelBoardViewModel::WorkspaceBinding
QuorvelBoardViewModel::workspaceSelectionBinding(const QString& projectPath) {
    return WorkspaceBinding(this, projectPath);
}

// ---- launches ----

void QuorvelBoardViewModel::startNewSessionInWorkspace(const QString& projectPath,
                                                       const std::optional<QString>& workspacePath,
                                                       Provider provider) {
    // A launch still waiting for its session keeps running beside the new one.
    setPendingLaunchAside();
    const QString launchKey = PendingSession::newLaunchKey();
    setSelectedSessionIDs({launchKey});
    setPrimarySelectedSessionKey(launchKey);
    setSelectedProjectPath(projectPath);
    setSelectedWorkspacePath(workspacePath.value_or(projectPath));
    setIsNewSession(true);
    setPendingWorktreeLaunchName(std::nullopt);
    setPendingIssueLaunchKey(std::nullopt);
    setPendingIssueLinkKey(std::nullopt);
    setPendingSession(
        PendingSession{launchKey, projectPath, PendingSession::newSessionDisplayName(), m_clock(), provider});
    setActiveTerminalKey(launchKey);
    setTerminalPresentationID(QUuid::createUuid());
}

void QuorvelBoardViewModel::startNewSessionInFolder(const QString& directory, Provider provider) {
    startNewSessionInWorkspace(directory, directory, provider);
}

void QuorvelBoardViewModel::startSessionInNewWorktree(const QString& worktreeName,
                                                      const QString& projectPath) {
    if (worktreeName.isEmpty())
        return;
    setPendingLaunchAside();
    const QString launchKey = PendingSession::newLaunchKey();
    setSelectedSessionIDs({launchKey});
    setPrimarySelectedSessionKey(launchKey);
    setSelectedProjectPath(projectPath);
    setSelectedWorkspacePath(projectPath);
    setPendingWorktreeLaunchName(worktreeName);
    setIsNewSession(true);
    setPendingIssueLaunchKey(std::nullopt);
    setPendingIssueLinkKey(std::nullopt);
    // Worktrees are a Claude Code feature, whatever provider the board shows.
    setPendingSession(PendingSession{launchKey, projectPath, QStringLiteral("Worktree: ") + worktreeName,
                                     m_clock(), Provider::claude});
    setActiveTerminalKey(launchKey);
    setTerminalPresentationID(QUuid::createUuid());
    setShowNewWorktreeSheet(false);
    setNewWorktreeName(QString());
}

// ---- work links ----

std::optional<IssueWorkLink> QuorvelBoardViewModel::workLink(const QString& repoFullName,
                                                             qint64 issueNumber) const {
    return m_workLinks->workLink(repoFullName, issueNumber);
}

void QuorvelBoardViewModel::autoLinkSessions(
    const QList<Project>& projects, const QHash<QString, ProjectLink>& projectLinks,
    const std::function<std::optional<QString>(const Project&)>& repoFullName) {
    for (const Project& project : projects) {
        const auto repo = repoFullName(project);
        if (!repo)
            continue;
        const auto linkIt = projectLinks.constFind(project.path);
        if (linkIt == projectLinks.constEnd() || !linkIt->branch || !linkIt->issue)
            continue;
        const QString key = IssueWorkLinkStore::linkKey(*repo, linkIt->issue->number);
        if (m_workLinks->links().contains(key))
            continue;
        // The selected session is recorded only when it is one of this project's sessions, under
        // its full session key: a selection elsewhere says nothing about this project's work.
        std::optional<QString> session;
        if (m_primarySelectedSessionKey && parseSessionKey(*m_primarySelectedSessionKey)) {
            auto belongs = [&](const QList<AgentSession>& sessions) {
                return std::any_of(sessions.begin(), sessions.end(), [&](const AgentSession& s) {
                    return sessionKey(s) == *m_primarySelectedSessionKey;
                });
            };
            bool found = belongs(project.sessions);
            for (const Workspace& workspace : project.workspaces)
                found = found || belongs(workspace.sessions);
            if (found)
                session = m_primarySelectedSessionKey;
        }
        IssueWorkLink link;
        link.repoFullName = *repo;
        link.issueNumber = linkIt->issue->number;
        link.branchName = linkIt->branch;
        link.sessionID = session;
        link.createdAt = m_clock();
        link.isSessionConfirmed = session.has_value();
        link.issueTitle = linkIt->issue->title;
        m_workLinks->setLink(key, link);
        printDebugLine(QStringLiteral("[AutoLink] Created link: ") + key + QStringLiteral(" -> branch=") +
                       *linkIt->branch);
    }
}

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
