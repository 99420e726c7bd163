#pragma once

#include "app/AppSettings.h"
#include "app/ExternalLauncher.h"
#include "app/IssueWorkLinkStore.h"
#include "app/ReminderScheduler.h"
#include "app/RepositoryLinker.h"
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

// The application's coordinator: creates and owns every long-lived service and wires them,
// starts monitoring, GitHub polling and the link pass, turns session-state changes into
// notifications, titles sessions and holds what the windows share of the user's choices (the
// selected project, a resume or reminder the board is to show). One instance for the life of the
// process, on the main thread.
class MenuBarViewModel : public QObject {
    Q_OBJECT
public:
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
    // Linked repositories, the link pass and what it found.
    RepositoryLinker* linker() const { return m_linker; }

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
    const QHash<QString, QString>& issueTitleBySessionID() const { return m_issueTitleBySessionID; }
    void setIssueTitleBySessionID(const QHash<QString, QString>& titles);

    // ---- provider-filtered lists ----
    // Worked out once per monitor list and provider filter.
    QList<Project> filteredProjects() const;
    QList<AgentSession> filteredSessions() const;
    bool hasWaitingSessions() const;
    bool hasStaleSessions() const;

    // ---- start ----
    // Hands the store to the linker, connects the monitor, starts monitoring and polling, runs
    // the first link pass and arms the link timer. Called once.
    void startServices(MonitoredRepoStore* repoStore);

    // ---- state changes ----
    // Posts what the state calls for. A completed session's transcript is read off the main
    // thread; its notification follows when that is done.
    void handleSessionStateChange(const QString& sessionId, Provider provider, SessionState state,
                                  const QString& projectPath);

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
    std::optional<QString> projectIcon(const AgentSession& session) const;
    // The tray icon: the terminal symbol, with an orange dot while a session waits, else a red dot
    // while one is stale.
    QIcon menuBarIcon() const;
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
    void issueTitleBySessionIDChanged();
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
    void raiseSessionVersion();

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
    RepositoryLinker* m_linker = nullptr;
    bool m_started = false;

    int m_sessionVersion = 0;
    std::optional<Project> m_selectedProject;
    QString m_selectedMenuBarWorkspaceID = QStringLiteral("main");
    bool m_showMenuBarWorktreeSheet = false;
    std::optional<QString> m_pendingResumeSessionID;
    std::optional<ReminderTarget> m_pendingReminderTarget;
    QHash<QString, QString> m_issueTitleBySessionID;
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
