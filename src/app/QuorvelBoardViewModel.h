#pragma once

#include "app/IssueWorkLinkStore.h"
#include "model/AgentSession.h"
#include "model/GitHubIssue.h"
#include "model/PendingSession.h"
#include "model/Project.h"
#include "model/ProjectLink.h"
#include "model/Provider.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class GitHubService;

// The observable state of one board window: the selected sidebar rows and the session the detail
// pane follows, the key and presentation identity of the embedded terminal, a launch the session
// monitor has not seen yet, the selection remembered per provider, the workspace chosen per
// project, the new-worktree sheet's fields, the inspector's issue, and the issue work links (the
// application's shared store). Main thread only; each setter notifies only on a real change unless
// noted otherwise.
class QuorvelBoardViewModel : public QObject {
    Q_OBJECT
public:
    struct SavedProviderSelection {
        QSet<QString> sessionIDs;
        std::optional<QString> primarySessionKey;
        std::optional<QString> projectPath;
        std::optional<QString> workspacePath;
        std::optional<QString> terminalKey;

        bool operator==(const SavedProviderSelection&) const = default;
    };

    using PromotionAction = std::function<void(const QString& oldKey, const QString& newKey)>;
    using Clock = std::function<QDateTime()>;

    // A two-way binding of one project's workspace picker; it holds the view model weakly.
    class WorkspaceBinding {
    public:
        WorkspaceBinding(QuorvelBoardViewModel* model, QString projectPath);
        QString value() const;
        void setValue(const QString& workspaceId) const;

    private:
        QPointer<QuorvelBoardViewModel> m_model;
        QString m_projectPath;
    };

    explicit QuorvelBoardViewModel(IssueWorkLinkStore* workLinks, QObject* parent = nullptr);

    // ---- properties ----
    const QSet<QString>& selectedSessionIDs() const { return m_selectedSessionIDs; }
    void setSelectedSessionIDs(const QSet<QString>& value);
    const std::optional<QString>& primarySelectedSessionKey() const { return m_primarySelectedSessionKey; }
    void setPrimarySelectedSessionKey(const std::optional<QString>& value);
    const std::optional<QString>& selectedProjectPath() const { return m_selectedProjectPath; }
    void setSelectedProjectPath(const std::optional<QString>& value);
    const std::optional<QString>& selectedWorkspacePath() const { return m_selectedWorkspacePath; }
    void setSelectedWorkspacePath(const std::optional<QString>& value);
    bool isNewSession() const { return m_isNewSession; }
    void setIsNewSession(bool value);
    const std::optional<QString>& activeTerminalKey() const { return m_activeTerminalKey; }
    void setActiveTerminalKey(const std::optional<QString>& value);
    QUuid terminalPresentationID() const { return m_terminalPresentationID; }
    void setTerminalPresentationID(const QUuid& value);
    // Notifies on every assignment.
    const PromotionAction& onSessionIDPromoted() const { return m_onSessionIDPromoted; }
    void setOnSessionIDPromoted(PromotionAction action);
    const QHash<QString, QString>& workspaceSelections() const { return m_workspaceSelections; }
    void setWorkspaceSelections(const QHash<QString, QString>& value);
    // Notifies on every assignment.
    const QHash<Provider, SavedProviderSelection>& selectionByProvider() const {
        return m_selectionByProvider;
    }
    void setSelectionByProvider(const QHash<Provider, SavedProviderSelection>& value);
    bool showNewWorktreeSheet() const { return m_showNewWorktreeSheet; }
    void setShowNewWorktreeSheet(bool value);
    const std::optional<QString>& newWorktreeProjectPath() const { return m_newWorktreeProjectPath; }
    void setNewWorktreeProjectPath(const std::optional<QString>& value);
    const QString& newWorktreeName() const { return m_newWorktreeName; }
    void setNewWorktreeName(const QString& value);
    const std::optional<QString>& pendingWorktreeLaunchName() const { return m_pendingWorktreeLaunchName; }
    void setPendingWorktreeLaunchName(const std::optional<QString>& value);
    bool isInspectorVisible() const { return m_isInspectorVisible; }
    void setIsInspectorVisible(bool value);
    const std::optional<qint64>& selectedIssueID() const { return m_selectedIssueID; }
    void setSelectedIssueID(const std::optional<qint64>& value);
    // The application's links; every assignment is written to the user defaults.
    const IssueWorkLinkStore::LinkMap& issueWorkLinks() const;
    void setIssueWorkLinks(const IssueWorkLinkStore::LinkMap& links);
    IssueWorkLinkStore* workLinkStore() const { return m_workLinks; }
    const std::optional<QString>& pendingIssueLinkKey() const { return m_pendingIssueLinkKey; }
    void setPendingIssueLinkKey(const std::optional<QString>& value);
    const std::optional<QString>& pendingIssueLaunchKey() const { return m_pendingIssueLaunchKey; }
    void setPendingIssueLaunchKey(const std::optional<QString>& value);
    const std::optional<PendingSession>& pendingSession() const { return m_pendingSession; }
    void setPendingSession(const std::optional<PendingSession>& value);

    // The primary key (else any selected key) as a bare session identifier when it parses as a
    // session key, else the key itself; none without a selection.
    std::optional<QString> selectedSessionID() const;

    // The time source of launch ages and creation times (tests set their own).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // ---- selection ----
    void selectSession(const std::optional<AgentSession>& session, bool renewPresentation);
    void activateSession(const AgentSession& session, bool renewPresentation);
    void reconcileSelection(const QSet<QString>& previousSelection);
    void saveSelection(Provider provider);
    void switchProviderSelection(Provider provider, const std::optional<QSet<QString>>& validKeys);
    WorkspaceBinding workspaceSelectionBinding(const QString& projectPath);

    // ---- launches ----
    void startNewSessionInWorkspace(const QString& projectPath, const std::optional<QString>& workspacePath,
                                    Provider provider);
    void startNewSessionInFolder(const QString& directory, Provider provider);
    void startSessionInNewWorktree(const QString& worktreeName, const QString& projectPath);

    // ---- start work ----
    // Makes sure the issue's branch exists and is checked out (linked on GitHub when possible,
    // else created and pushed locally), records the work link and sets up the launch. A failing
    // git step is thrown unchanged and leaves this model as it was.
    QCoro::Task<void> startWorking(GitHubIssue issue, QString repoFullName, QString projectPath,
                                   Provider provider, GitHubService* github);
    // Records a work link without a branch and sets up the launch at once.
    void startSession(const GitHubIssue& issue, const QString& repoFullName, const QString& projectPath,
                      Provider provider);
    // The branch part of startWorking plus the work link; launches nothing.
    QCoro::Task<void> createBranchForIssue(GitHubIssue issue, QString repoFullName, QString projectPath,
                                           GitHubService* github);

    // ---- work links ----
    // Links the projects whose current branch is resolved to an issue and that have no link yet.
    void autoLinkSessions(const QList<Project>& projects, const QHash<QString, ProjectLink>& projectLinks,
                          const std::function<std::optional<QString>(const Project&)>& repoFullName);
    std::optional<IssueWorkLink> workLink(const QString& repoFullName, qint64 issueNumber) const;

    // ---- promotion ----
    // Promotes the pending launch when its session is among `sessions`, and matches the launches
    // set aside by the same rules, oldest first. A launch whose agent has ended and whose session
    // is not among sessions read after the end (`refreshedAt`: when they were read) is given up:
    // its row goes, and as the pending launch, the selection with it.
    void resolvePendingSession(const QList<AgentSession>& sessions,
                               const std::optional<QDateTime>& refreshedAt = std::nullopt);
    // Records that the agent in the terminal under `terminalKey` ended at `when`; false when that
    // terminal is no launch's.
    bool noteLaunchEnded(const QString& terminalKey, const QDateTime& when);
    void promotePendingSession(const AgentSession& session);
    // Steps away from the pending launch without giving it up (another session is to be shown):
    // the pending state is cleared, but the launch is still matched to its session on later
    // refreshes, when its terminal moves to the session's key and its work link gets the session;
    // the selection is not touched then.
    void setPendingLaunchAside();
    // Whether a refresh of the sessions may promote anything.
    bool hasLaunchesToResolve() const { return m_pendingSession || !m_setAsideLaunches.isEmpty(); }
    // The launches set aside and not matched yet, oldest first.
    QList<PendingSession> setAsideLaunches() const;
    // Makes a launch set aside the pending launch again, shown as when it started; false when no
    // launch set aside has that key.
    bool resumeSetAsideLaunch(const QString& launchKey);

signals:
    void selectedSessionIDsChanged();
    void primarySelectedSessionKeyChanged();
    void selectedProjectPathChanged();
    void selectedWorkspacePathChanged();
    void isNewSessionChanged();
    void activeTerminalKeyChanged();
    void terminalPresentationIDChanged();
    void onSessionIDPromotedChanged();
    void workspaceSelectionsChanged();
    void selectionByProviderChanged();
    void showNewWorktreeSheetChanged();
    void newWorktreeProjectPathChanged();
    void newWorktreeNameChanged();
    void pendingWorktreeLaunchNameChanged();
    void isInspectorVisibleChanged();
    void selectedIssueIDChanged();
    void issueWorkLinksChanged();
    void pendingIssueLinkKeyChanged();
    void pendingIssueLaunchKeyChanged();
    void pendingSessionChanged();
    void setAsideLaunchesChanged();

private:
    QCoro::Task<QString> ensureIssueBranch(GitHubIssue issue, QString repoFullName, QString projectPath,
                                           GitHubService* github);
    // Where a local issue branch starts: origin's default branch after a fetch, else the local
    // default branch; none when neither exists.
    static QCoro::Task<std::optional<QString>> issueBranchStart(QString projectPath);
    void applyIssueLaunch(const GitHubIssue& issue, const QString& repoFullName, const QString& projectPath,
                          Provider provider, const std::optional<QString>& branchName, bool startedWork);
    IssueWorkLink newWorkLink(const GitHubIssue& issue, const QString& repoFullName,
                              const std::optional<QString>& branchName) const;
    void showSessionKey(const AgentSession& session, bool renewPresentation);
    void promoteSetAsideLaunch(const QString& launchKey, const AgentSession& session);
    void dropLaunch(const QString& launchKey, bool pending);
    void attachSessionToWorkLink(const QString& linkKey, const QString& newKey);
    void clearSelection();

    IssueWorkLinkStore* m_workLinks;
    Clock m_clock;

    QSet<QString> m_selectedSessionIDs;
    std::optional<QString> m_primarySelectedSessionKey;
    std::optional<QString> m_selectedProjectPath;
    std::optional<QString> m_selectedWorkspacePath;
    bool m_isNewSession = false;
    std::optional<QString> m_activeTerminalKey;
    QUuid m_terminalPresentationID;
    PromotionAction m_onSessionIDPromoted;
    QHash<QString, QString> m_workspaceSelections;
    QHash<Provider, SavedProviderSelection> m_selectionByProvider;
    bool m_showNewWorktreeSheet = false;
    std::optional<QString> m_newWorktreeProjectPath;
    QString m_newWorktreeName;
    std::optional<QString> m_pendingWorktreeLaunchName;
    bool m_isInspectorVisible = false;
    std::optional<qint64> m_selectedIssueID;
    std::optional<QString> m_pendingIssueLinkKey;
    std::optional<QString> m_pendingIssueLaunchKey;
    std::optional<PendingSession> m_pendingSession;
    struct SetAsideLaunch {
        PendingSession launch;
        std::optional<QString> issueLinkKey;
        std::optional<QString> issueLaunchKey;
        std::optional<QString> workspacePath;
        std::optional<QString> worktreeName;
        QString terminalKey;
    };
    QList<SetAsideLaunch> m_setAsideLaunches;
    // When the agents of launches not matched yet ended, by terminal key.
    QHash<QString, QDateTime> m_endedLaunches;
    // Sessions launches were matched to: no other launch's guess takes them.
    QSet<QString> m_claimedSessionKeys;
};

} // namespace quorvel
