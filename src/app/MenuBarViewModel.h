#pragma once

#include "app/AppSettings.h"
#include "app/ExternalLauncher.h"
#include "app/IssueWorkLinkStore.h"
#include "app/ReminderScheduler.h"
#include "model/AgentSession.h"
#include "model/GitHubIssue.h"
#include "model/GitHubPR.h"
#include "model/MonitoredRepo.h"
#include "model/Project.h"
#include "model/ProjectLink.h"
#include "model/Provider.h"
#include "model/ReminderTarget.h"
#include "model/SessionState.h"
#include "sessions/TranscriptAnalyzer.h"
#include "system/MonitoredRepoStore.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimer;

namespace quorvel {

class CalendarBackend;
class CalendarService;
class EmbeddedTerminalManager;
class GitHubAuthService;
class GitHubService;
class HooksManager;
class NotificationCenter;
class NotificationService;
class Preferences;
class SessionMonitor;
class SoundPlayer;
class UsageService;

// The application's coordinator: creates and owns every long-lived service (the application-wide
// settings among them), starts
// monitoring, GitHub polling and the link pass, turns session-state changes into notifications,
// links projects to GitHub, titles sessions and launches sessions and tools outside the app.
// One instance for the life of the process, on the main thread.
class MenuBarViewModel : public QObject {
    Q_OBJECT
public:
    enum class IssueSyncStatus { idle, syncing, synced, noReposLinked, notAuthenticated };
    Q_ENUM(IssueSyncStatus)

    static constexpr int kPollingIntervalSeconds = 120;
    static constexpr int kLinkTimerIntervalMs = 30000;

    // `calendarStore` makes the calendar service's store (tests give their own); by default the
    // desktop's Evolution Data Server.
    using CalendarStoreMaker = std::function<CalendarBackend*()>;
    explicit MenuBarViewModel(QObject* parent = nullptr, CalendarStoreMaker calendarStore = {});
    ~MenuBarViewModel() override;

    // ---- services (created by the constructor, never replaced) ----
    SessionMonitor* sessionMonitor() const { return m_sessionMonitor; }
    GitHubAuthService* gitHubAuthService() const { return m_gitHubAuthService; }
    GitHubService* gitHubService() const { return m_gitHubService; }
    HooksManager* hooksManager() const { return m_hooksManager; }
    SoundPlayer* soundPlayer() const { return m_soundPlayer; }
    EmbeddedTerminalManager* embeddedTerminalManager() const { return m_embeddedTerminalManager; }
    NotificationCenter* notificationCenter() const { return m_notificationCenter; }
    NotificationService* notificationService() const { return m_notificationService; }
    IssueWorkLinkStore* issueWorkLinkStore() const { return m_issueWorkLinkStore; }
    Preferences* preferences() const { return m_preferences; }
    AppSettings* settings() const { return m_settings; }
    CalendarService* calendarService() const { return m_calendarService; }
    UsageService* usageService() const { return m_usageService; }
    // The reminder paths and reminder sync.
    ReminderScheduler* reminders() const { return m_reminders; }
    // Sessions, projects, tools and pages started outside the app.
    ExternalLauncher* launcher() const { return m_launcher; }
    // The store of linked repositories; none until startServices().
    MonitoredRepoStore* repoStore() const { return m_repoStore; }

    // ---- observed state ----
    int sessionVersion() const { return m_sessionVersion; }
    const std::optional<Project>& selectedProject() const { return m_selectedProject; }
    void setSelectedProject(const std::optional<Project>& project);
    const QString& selectedMenuBarWorkspaceID() const { return m_selectedMenuBarWorkspaceID; }
    void setSelectedMenuBarWorkspaceID(const QString& id);
    bool showMenuBarWorktreeSheet() const { return m_showMenuBarWorktreeSheet; }
    void setShowMenuBarWorktreeSheet(bool show);
    const std::optional<QString>& pendingResumeSessionID() const { return m_pendingResumeSessionID; }
    void setPendingResumeSessionID(const std::optional<QString>& id);
    const std::optional<ReminderTarget>& pendingReminderTarget() const { return m_pendingReminderTarget; }
    void setPendingReminderTarget(const std::optional<ReminderTarget>& target);
    const QHash<QString, ProjectLink>& projectLinks() const { return m_projectLinks; }
    const QHash<QString, QString>& issueTitleBySessionID() const { return m_issueTitleBySessionID; }
    void setIssueTitleBySessionID(const QHash<QString, QString>& titles);
    int linkResolutionVersion() const { return m_linkResolutionVersion; }
    // Whether the linked repositories and the projects' repositories are known: the store is
    // there and a link pass has matched the projects to them. Until then no project has a
    // repository, which must not be read as "belongs to none".
    bool repositoriesKnown() const { return m_repositoriesKnown; }
    const QHash<QString, QList<GitHubPR>>& allPRsByRepo() const { return m_allPRsByRepo; }
    const QHash<QString, QString>& resolvedRepoNames() const { return m_resolvedRepoNames; }
    IssueSyncStatus issueSyncStatus() const { return m_issueSyncStatus; }

    // ---- provider-filtered lists ----
    // Worked out once per monitor list and provider filter.
    QList<Project> filteredProjects() const;
    QList<AgentSession> filteredSessions() const;
    bool hasWaitingSessions() const;
    bool hasStaleSessions() const;

    // ---- start ----
    // Keeps the store, connects the monitor, starts monitoring and polling, runs the first link
    // pass and arms the link timer. Called once.
    void startServices(MonitoredRepoStore* repoStore);
    QList<MonitoredRepo> fetchRepos() const;
    QCoro::Task<void> autoDetectRepos();
    QTimer* linkTimer() const { return m_linkTimer; }

    // ---- state changes ----
    // Posts what the state calls for. A completed session's transcript is read off the main
    // thread; its notification follows when that is done.
    void handleSessionStateChange(const QString& sessionId, Provider provider, SessionState state,
                                  const QString& projectPath);

    // ---- links ----
    // Starts a link pass over `repos`. While one is still running none starts; one more pass then
    // follows it (however often it was asked for meanwhile).
    void resolveAllLinks(const QList<MonitoredRepo>& repos);
    QCoro::Task<void> resolveProjectLinks(QList<MonitoredRepo> repos);
    bool isResolvingLinks() const { return m_isResolvingLinks; }
    QCoro::Task<std::optional<MonitoredRepo>> matchRepo(QString projectPath, QList<MonitoredRepo> repos);
    // Nothing on success, else the message to show.
    QCoro::Task<std::optional<QString>> linkRepo(QString path);
    QCoro::Task<void> syncIssues();
    // The folder match key: the standardised path without any leading or trailing "/".
    static QString folderMatchKey(const QString& path);

    // ---- titles and lists ----
    QString sessionDisplayTitle(const AgentSession& session) const;
    bool usesFallbackTitle(const AgentSession& session) const;
    std::optional<QString> sessionSubtitle(const AgentSession& session) const;
    // The first line of the session's cleaned first message, cut at 80 characters; none without one.
    std::optional<QString> sessionLongTitle(const AgentSession& session) const;
    QList<AgentSession> sessionsForSelection() const;
    // The same over the monitor's projects for a provider and a choice of project and workspace:
    // the chosen project's (or workspace's) sessions of that provider when it has any, else every
    // session of that provider, newest first. The sessions stay in `projects`, which must outlive
    // the list.
    static QList<const AgentSession*> sessionsForSelection(const QList<Project>& projects, Provider provider,
                                                           const std::optional<Project>& selected,
                                                           bool showWorktrees, const QString& workspaceID);
    QList<AgentSession> displayedSessions() const { return sessionsForSelection(); }
    QList<AgentSession> pinnedSessions() const;
    std::optional<AgentSession> session(const QString& keyOrIdentifier) const;
    void dismissSession(const AgentSession& session);
    void pinSession(const AgentSession& session);
    void unpinSession(const AgentSession& session);
    void renameSession(const AgentSession& session, const QString& name);
    void updateBranch(const QString& branch, const QString& workspacePath, const QString& projectPath);
    std::optional<QString> repoFullName(const QString& path) const;
    QList<GitHubPR> openPRs(const QString& projectPath) const;
    QList<QPair<Project, GitHubIssue>> allProjectIssues() const;
    std::optional<QString> projectIcon(const AgentSession& session) const;
    // The tray icon: the terminal symbol, with an orange dot while a session waits, else a red dot
    // while one is stale.
    QIcon menuBarIcon() const;
    static QString relativeTimeString(const QDateTime& date,
                                      const QDateTime& now = QDateTime::currentDateTimeUtc());
    static QString shortened(const QString& text, int limit);
    static QString cleanedMessage(const QString& text);

    // ---- resume ----
    // In the board when the settings say so, or when the session runs in one of the board's
    // terminals (the board is asked to open); else in a terminal window of its own.
    void resumeSession(const AgentSession& session);

signals:
    void sessionVersionChanged();
    void selectedProjectChanged();
    void selectedMenuBarWorkspaceIDChanged();
    void showMenuBarWorktreeSheetChanged();
    void pendingResumeSessionIDChanged();
    void pendingReminderTargetChanged();
    void projectLinksChanged();
    void issueTitleBySessionIDChanged();
    void linkResolutionVersionChanged();
    void allPRsByRepoChanged();
    void resolvedRepoNamesChanged();
    void issueSyncStatusChanged();
    // A link pass finished (after linkResolutionVersion was raised).
    void linkPassFinished();
    // Something the user asked for is shown in the board window, which should open.
    void boardRequested();
    // The start routine has read the stored tokens, started polling and armed the link timer.
    void servicesStarted();

private:
    // What is read of a transcript for a notification, off the main thread.
    struct TranscriptReading {
        std::optional<TranscriptVerdict> verdict;
        std::optional<QString> firstUserMessage;
    };
    std::optional<QString> notificationBranch(const QString& sessionId, Provider provider,
                                              const QString& projectPath) const;
    QString unlistedSessionTitle(const QString& sessionId, Provider provider, const QString& projectPath,
                                 const std::optional<QString>& firstUserMessage) const;
    void postSessionStateChange(SessionState state, const std::optional<TranscriptVerdict>& verdict,
                                const QString& projectName, const QString& title,
                                const std::optional<QString>& branch, const QString& sessionId,
                                const QString& projectPath);
    void postSessionFinished(const std::optional<TranscriptVerdict>& verdict, const QString& projectName,
                             const QString& title, const std::optional<QString>& branch,
                             const QString& sessionId, const QString& projectPath);
    void setIssueSyncStatus(IssueSyncStatus status);
    void setProjectLink(const QString& path, const ProjectLink& link);
    void raiseLinkResolutionVersion();
    void raiseSessionVersion();
    QCoro::Task<void> runLinkPass(QList<MonitoredRepo> repos);
    QCoro::Task<void> startGitHubAndLinks();
    // Polling over `repos`, started anew only when the list of repositories changed.
    void pollRepositories(const QList<MonitoredRepo>& repos);
    // GitHub moved a linked repository: the store takes its new name.
    void recordMovedRepository(const QString& oldFullName, const QString& newFullName);

    Preferences* m_preferences = nullptr;
    AppSettings* m_settings = nullptr;
    SessionMonitor* m_sessionMonitor = nullptr;
    HooksManager* m_hooksManager = nullptr;
    SoundPlayer* m_soundPlayer = nullptr;
    EmbeddedTerminalManager* m_embeddedTerminalManager = nullptr;
    GitHubAuthService* m_gitHubAuthService = nullptr;
    GitHubService* m_gitHubService = nullptr;
    NotificationCenter* m_notificationCenter = nullptr;
    UsageService* m_usageService = nullptr;
    NotificationService* m_notificationService = nullptr;
    IssueWorkLinkStore* m_issueWorkLinkStore = nullptr;
    CalendarService* m_calendarService = nullptr;
    ReminderScheduler* m_reminders = nullptr;
    ExternalLauncher* m_launcher = nullptr;
    QPointer<MonitoredRepoStore> m_repoStore;
    QTimer* m_linkTimer = nullptr;
    bool m_started = false;
    bool m_isResolvingLinks = false;
    bool m_linkPassRequested = false;
    bool m_repositoriesKnown = false;

    int m_sessionVersion = 0;
    std::optional<Project> m_selectedProject;
    QString m_selectedMenuBarWorkspaceID = QStringLiteral("main");
    bool m_showMenuBarWorktreeSheet = false;
    std::optional<QString> m_pendingResumeSessionID;
    std::optional<ReminderTarget> m_pendingReminderTarget;
    QHash<QString, ProjectLink> m_projectLinks;
    QHash<QString, QString> m_issueTitleBySessionID;
    int m_linkResolutionVersion = 0;
    QHash<QString, QList<GitHubPR>> m_allPRsByRepo;
    QHash<QString, QString> m_resolvedRepoNames;
    IssueSyncStatus m_issueSyncStatus = IssueSyncStatus::idle;
    // The provider-filtered projects, kept while the monitor's list (held here, so its storage
    // cannot be reused by a newer one) and the filter stay the same.
    mutable QList<Project> m_filteredSource;
    mutable std::optional<Provider> m_filteredProvider;
    mutable QList<Project> m_filteredProjects;
    // Each project of the last list with what the filter made of it.
    struct FilteredProject {
        Project source;
        std::optional<Project> narrowed;
    };
    mutable QHash<QString, FilteredProject> m_filteredByID;
};

} // namespace quorvel
