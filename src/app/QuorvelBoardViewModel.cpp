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

} // namespace quorvel
