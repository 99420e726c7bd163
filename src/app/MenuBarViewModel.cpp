// The coordinator's construction, its observed state and the provider-filtered lists.
#include "app/MenuBarViewModel.h"

#include "calendar/CalendarService.h"
#include "calendar/EdsCalendarBackend.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "sessions/HooksManager.h"
#include "sessions/NotificationCenter.h"
#include "sessions/NotificationService.h"
#include "sessions/SessionMonitor.h"
#include "sessions/SoundPlayer.h"
#include "system/MonitoredRepoStore.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "usage/UsageService.h"

#include <QTimer>

namespace quorvel {

namespace {

template <typename T, typename Signal>
void assign(MenuBarViewModel* self, T& member, const T& value, Signal signal) {
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}

} // namespace

MenuBarViewModel::MenuBarViewModel(QObject* parent, CalendarStoreMaker calendarStore)
    : QObject(parent) {
    m_preferences = new Preferences(this);
    m_settings = new AppSettings(m_preferences, this);
    m_launcher = new ExternalLauncher(m_settings, this);
    m_sessionMonitor = new SessionMonitor(this);
    m_hooksManager = new HooksManager(this); // writes the hook helper and reads the hook status
    m_soundPlayer = new SoundPlayer(this);
    m_embeddedTerminalManager = new EmbeddedTerminalManager(m_preferences, {}, this);
    // A terminal's agent works while its session's state says so; a launch whose session is not
    // known yet has not been given anything to work on.
    m_embeddedTerminalManager->setWorkingCheck([this](const QString& key) {
        const auto found = session(key);
        return found && found->state == SessionState::running;
    });
    m_calendarService =
        new CalendarService(calendarStore ? calendarStore() : new EdsCalendarBackend, m_preferences, this);
    m_usageService = new UsageService(m_preferences, this);
    m_gitHubAuthService = new GitHubAuthService(this);
    m_gitHubService = new GitHubService(m_gitHubAuthService, this);
    m_linker = new RepositoryLinker(m_sessionMonitor, m_gitHubAuthService, m_gitHubService, this);
    connect(m_linker, &RepositoryLinker::started, this, &MenuBarViewModel::servicesStarted);
    m_notificationCenter = new NotificationCenter(this);
    m_notificationService = new NotificationService(m_notificationCenter, m_soundPlayer, this);
    m_reminders = new ReminderScheduler(m_notificationService, m_calendarService, m_preferences, this);
    m_usageService->setNotificationCenter(m_notificationCenter);
    m_issueWorkLinkStore = new IssueWorkLinkStore(m_preferences, this);
    // The icons are worked out anew whenever an icon setting is assigned, the stored ones too.
    connect(m_settings, &AppSettings::projectIconSettingsAssigned, m_sessionMonitor,
            &SessionMonitor::refreshSessions);
    m_settings->load();
    // Tearing a service down may run the event loop (the calendar store's GLib objects dispatch
    // the main context as they go), and that resumes the work of the services still alive. QObject
    // deletes its children first to last, once this coordinator is past reach (its guards
    // cleared, its connections cut): held last to first, each service goes before the ones it was
    // given, which whatever runs meanwhile finds alive.
    const QObjectList made = children();
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        (*it)->setParent(nullptr);
        (*it)->setParent(this);
    }
}

MenuBarViewModel::~MenuBarViewModel() {
    // The services outlive this destructor's body (see the constructor): none may call back in.
    m_sessionMonitor->setOnSessionStateChange({});
    m_embeddedTerminalManager->setWorkingCheck({});
}

// ---- observed state ----

void MenuBarViewModel::setSelectedProject(const std::optional<Project>& project) {
    const bool changed =
        m_selectedProject.has_value() != project.has_value() ||
        (project && (m_selectedProject->id != project->id || m_selectedProject->path != project->path ||
                     !(*m_selectedProject == *project)));
    m_selectedProject = project;
    if (changed)
        emit selectedProjectChanged();
    setSelectedMenuBarWorkspaceID(QStringLiteral("main"));
}
void MenuBarViewModel::setSelectedMenuBarWorkspaceID(const QString& id) {
    assign(this, m_selectedMenuBarWorkspaceID, id, &MenuBarViewModel::selectedMenuBarWorkspaceIDChanged);
}
void MenuBarViewModel::setShowMenuBarWorktreeSheet(bool show) {
    assign(this, m_showMenuBarWorktreeSheet, show, &MenuBarViewModel::showMenuBarWorktreeSheetChanged);
}
void MenuBarViewModel::setPendingResumeSessionID(const std::optional<QString>& id) {
    assign(this, m_pendingResumeSessionID, id, &MenuBarViewModel::pendingResumeSessionIDChanged);
}
void MenuBarViewModel::setPendingReminderTarget(const std::optional<ReminderTarget>& target) {
    assign(this, m_pendingReminderTarget, target, &MenuBarViewModel::pendingReminderTargetChanged);
}
void MenuBarViewModel::setIssueTitleBySessionID(const QHash<QString, QString>& titles) {
    assign(this, m_issueTitleBySessionID, titles, &MenuBarViewModel::issueTitleBySessionIDChanged);
}
void MenuBarViewModel::raiseSessionVersion() {
    ++m_sessionVersion;
    emit sessionVersionChanged();
}

// ---- provider-filtered lists ----

QList<Project> MenuBarViewModel::filteredProjects() const {
    const QList<Project>& projects = m_sessionMonitor->projects();
    if (m_filteredProvider == m_settings->providerFilter() &&
        m_filteredSource.constData() == projects.constData() && m_filteredSource.size() == projects.size())
        return m_filteredProjects;
    // A project the last list held unchanged keeps its narrowed copy, and with it the storage of
    // its lists, so that views comparing them find them equal at once.
    QHash<QString, FilteredProject> narrowedByID;
    narrowedByID.reserve(projects.size());
    const bool sameProvider = m_filteredProvider == m_settings->providerFilter();
    QList<Project> result;
    for (const Project& project : projects) {
        std::optional<Project> narrowed;
        const auto previous = sameProvider ? m_filteredByID.constFind(project.id) : m_filteredByID.constEnd();
        if (previous != m_filteredByID.constEnd() && previous->source.path == project.path &&
            previous->source == project)
            narrowed = previous->narrowed;
        else
            narrowed = project.filteredByProvider(m_settings->providerFilter());
        if (narrowed)
            result.append(*narrowed);
        narrowedByID.insert(project.id, FilteredProject{project, std::move(narrowed)});
    }
    m_filteredByID = std::move(narrowedByID);
    m_filteredSource = projects;
    m_filteredProvider = m_settings->providerFilter();
    m_filteredProjects = result;
    return result;
}

QList<AgentSession> MenuBarViewModel::filteredSessions() const {
    QList<AgentSession> result;
    for (const Project& project : filteredProjects())
        result.append(project.sessions);
    return result;
}

bool MenuBarViewModel::hasWaitingSessions() const {
    const auto sessions = filteredSessions();
    return std::any_of(sessions.begin(), sessions.end(),
                       [](const AgentSession& s) { return s.state == SessionState::waitingForInput; });
}

bool MenuBarViewModel::hasStaleSessions() const {
    const auto sessions = filteredSessions();
    return std::any_of(sessions.begin(), sessions.end(),
                       [](const AgentSession& s) { return s.state == SessionState::stale; });
}

} // namespace quorvel
