#include "views/board/BoardWindow.h"

#include "app/DirectoryChooser.h"
#include "app/MenuBarViewModel.h"
#include "git/GitStatusWatcher.h"
#include "git/WorkingCopyBranch.h"
#include "github/GitHubService.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "system/AnalyticsClient.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/board/BoardHandlers.h"
#include "views/board/sidebar/SidebarNewWork.h"
#include "views/common/Alert.h"

#include <QShowEvent>
#include <QTimer>

namespace quorvel {

namespace {

constexpr auto kDirectoryMessage = "Choose a directory to start a new Claude Code session in.";

} // namespace

// ---- lifecycle ----

void BoardWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    m_gitStatus->start();
    boardDidAppear();
    updateContent();
}

void BoardWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous()) {
        m_gitStatus->stop();
        // Shown again, the board reads its working copy's branch afresh.
        m_workingCopyBranch->follow(std::nullopt, QString());
    }
}

void BoardWindow::boardDidAppear() {
    if (m_environment.sendSignal)
        m_environment.sendSignal(AnalyticsSignal::boardOpened);
    // A promoted launch keeps its running terminal: the cached terminal moves to the session key.
    QPointer<EmbeddedTerminalManager> terminals(m_coordinator->embeddedTerminalManager());
    m_boardViewModel->setOnSessionIDPromoted([terminals](const QString& oldKey, const QString& newKey) {
        if (terminals)
            terminals->rekeyTerminal(oldKey, newKey);
    });
    runAutoLink();
    publishIssueTitles();
    handleResumeRequest();
    if (const std::optional<ReminderTarget> target = m_coordinator->pendingReminderTarget()) {
        setReminderTarget(target);
        m_coordinator->setPendingReminderTarget(std::nullopt);
    }
    if (!m_coordinator->preferences()->boolean(QLatin1String(kHasCompletedOnboardingKey), false)) {
        // After the board has come forward, so that the setup window lands on top of it.
        QPointer<BoardWindow> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->m_openWindow)
                    self->m_openWindow(QStringLiteral("onboarding"));
            },
            Qt::QueuedConnection);
    }
}

void BoardWindow::handleResumeRequest() {
    const std::optional<QString> requested = m_coordinator->pendingResumeSessionID();
    if (!requested)
        return;
    if (const std::optional<AgentSession> session = m_coordinator->session(*requested)) {
        // The user asked for this session: it is shown. A launch in progress is set aside, not
        // given up, so its agent keeps its terminal and is still matched to its session.
        m_boardViewModel->setPendingLaunchAside();
        m_coordinator->settings()->setProviderFilter(session->provider);
        // Asked to resume it: an agent of it that ended starts again, also when it is on screen.
        m_coordinator->embeddedTerminalManager()->releaseEndedTerminal(sessionKey(*session));
        m_boardViewModel->selectSession(session, true);
        focusTerminalWhenShown(sessionKey(*session));
    }
    m_coordinator->setPendingResumeSessionID(std::nullopt);
}

void BoardWindow::handleReminderRequest() {
    const std::optional<ReminderTarget> target = m_coordinator->pendingReminderTarget();
    if (!target)
        return;
    setReminderTarget(target);
    m_coordinator->setPendingReminderTarget(std::nullopt);
}

void BoardWindow::reactToMonitorRefresh() {
    // Only launches not yet matched need the refresh: without one nothing is looked at.
    if (!m_boardViewModel->hasLaunchesToResolve())
        return;
    QList<AgentSession> sessions;
    for (const Project& project : m_coordinator->sessionMonitor()->projects())
        sessions.append(project.sessions);
    m_boardViewModel->resolvePendingSession(sessions, m_coordinator->sessionMonitor()->lastRefresh());
}

void BoardWindow::reactToTerminalEnd(const QString& key, const TerminalExit& exit) {
    // A launch whose agent ended is matched to what it wrote, or given up, at the first look at
    // the sessions that starts after the end: one is asked for a moment later (a look starting in
    // the same millisecond could not be told from one that started before).
    if (!m_boardViewModel->noteLaunchEnded(key, QDateTime::currentDateTimeUtc()))
        return;
    // An agent the user ended (status 0) goes quietly; a failure is told if the launch is given up.
    if (exit.exitCode != 0)
        m_failedLaunchExits.insert(key, exit);
    QTimer::singleShot(20, m_coordinator->sessionMonitor(), &SessionMonitor::refreshSessions);
}

void BoardWindow::reportGivenUpLaunch(const QString& terminalKey) {
    const auto found = m_failedLaunchExits.constFind(terminalKey);
    if (found == m_failedLaunchExits.constEnd())
        return;
    const TerminalExit exit = *found;
    m_failedLaunchExits.erase(found);
    QString message = exit.lastLines.join(QLatin1Char('\n')).trimmed();
    if (!message.isEmpty())
        message += QStringLiteral("\n\n");
    message += exit.exitCode ? QStringLiteral("\u201c%1\u201d ended with exit status %2.")
                                   .arg(exit.commandLine)
                                   .arg(*exit.exitCode)
                             : QStringLiteral("\u201c%1\u201d could not be started.").arg(exit.commandLine);
    if (m_launchFailedAlert)
        m_launchFailedAlert->close();
    AlertSpec spec;
    spec.title = QStringLiteral("The agent stopped before its session began");
    spec.message = message;
    spec.buttons = {{QStringLiteral("OK"), AlertButton::Role::cancel, {}, true, true}};
    m_launchFailedAlert = showAlert(this, spec);
}

void BoardWindow::linkPlanToSessions() {
    // Before the first link pass no project has its repository yet; the pass's end runs this.
    if (!m_plan.linkSessionsToItems || !m_coordinator->linker()->repositoriesKnown())
        return;
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    m_plan.linkSessionsToItems(
        m_coordinator->sessionMonitor()->projects(),
        [coordinator](const AgentSession& session) {
            return coordinator ? coordinator->sessionDisplayTitle(session) : QString();
        },
        [this](const QString& path) { return repoFullNameForPath(path); });
}

std::optional<QString> BoardWindow::repoFullNameForPath(const QString& path) const {
    for (const Project& project : m_coordinator->sessionMonitor()->projects())
        if (project.path == path)
            return m_coordinator->linker()->repoFullName(path);
    return std::nullopt;
}

void BoardWindow::runAutoLink() {
    m_boardViewModel->autoLinkSessions(
        m_coordinator->sessionMonitor()->projects(), m_coordinator->linker()->projectLinks(),
        [this](const Project& project) { return m_coordinator->linker()->repoFullName(project.path); });
}

void BoardWindow::runPlanPasses() {
    linkPlanToSessions();
    syncPlanWithClosedIssues();
}

void BoardWindow::syncPlanWithClosedIssues() {
    const auto& closed = m_coordinator->gitHubService()->closedIssues();
    if (!closed.isEmpty() && m_plan.syncWithClosedIssues)
        m_plan.syncWithClosedIssues(closed);
    if (m_plan.checkForNewDay)
        m_plan.checkForNewDay(closedIssueKeys(closed));
}

void BoardWindow::publishIssueTitles() {
    m_coordinator->setIssueTitleBySessionID(issueTitlesBySession(m_boardViewModel->issueWorkLinks()));
}

// ---- new work ----

void BoardWindow::startNewSession() {
    const std::optional<Project> project =
        newSessionProject(m_boardViewModel->selectedProjectPath(),
                          m_coordinator->sessionMonitor()->projects(), m_coordinator->filteredProjects());
    if (!project) {
        openDirectory();
        return;
    }
    const QString workspace =
        workspacePathForNewSession(*project, m_coordinator->settings()->showExperimentalWorktrees(),
                                   m_boardViewModel->workspaceSelections());
    m_boardViewModel->startNewSessionInWorkspace(project->path, workspace,
                                                 m_coordinator->settings()->providerFilter());
}

void BoardWindow::openDirectory() {
    if (m_directoryDialog) {
        m_directoryDialog->raise();
        m_directoryDialog->activateWindow();
        return;
    }
    QPointer<BoardWindow> self(this);
    m_directoryDialog =
        openDirectoryChooser(QString::fromLatin1(kDirectoryMessage), this, [self](const QString& path) {
            if (!self)
                return;
            // The state as it is now: the monitor may have refreshed while the dialog was up.
            const Provider provider = self->m_coordinator->settings()->providerFilter();
            for (const Project& project : self->m_coordinator->sessionMonitor()->projects()) {
                if (project.path == path) {
                    self->m_boardViewModel->startNewSessionInWorkspace(project.path, std::nullopt, provider);
                    return;
                }
            }
            self->m_boardViewModel->startNewSessionInFolder(path, provider);
        });
}

} // namespace quorvel
