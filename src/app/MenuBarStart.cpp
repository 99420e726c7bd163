// The coordinator's start routine and the state-change handler.
#include "app/MenuBarViewModel.h"
#include "model/SessionKey.h"
#include "system/DebugLine.h"

#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "model/NotificationSound.h"
#include "sessions/ClaudeTranscriptFolder.h"
#include "sessions/LocalRepositoryCandidate.h"
#include "sessions/NotificationService.h"
#include "sessions/SessionMonitor.h"
#include "sessions/SessionTitles.h"
#include "sessions/SoundPlayer.h"
#include "sessions/TranscriptAnalyzer.h"
#include "system/AgentFilePool.h"
#include "system/HomeDirectory.h"
#include "system/MonitoredRepoStore.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "usage/UsageService.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace quorvel {

void MenuBarViewModel::startServices(MonitoredRepoStore* repoStore) {
    if (m_started)
        return;
    m_started = true;
    m_linker->useStore(repoStore);

    QPointer<MenuBarViewModel> self(this);
    m_sessionMonitor->setOnSessionStateChange(
        [self](const QString& sessionId, Provider provider, SessionState state, const QString& projectPath) {
            if (self)
                self->handleSessionStateChange(sessionId, provider, state, projectPath);
        });
    m_sessionMonitor->startMonitoring();
    if (m_usageService->showUsage())
        m_usageService->startPolling();
    startTask(m_linker, "linker start", m_linker->start());
}

void MenuBarViewModel::handleSessionStateChange(const QString& sessionId, Provider provider,
                                                SessionState state, const QString& projectPath) {
    if (state == SessionState::running || state == SessionState::idle)
        return;
    const QString projectName = QFileInfo(projectPath).fileName();
    // Pinned and dismissed sessions are named and read like any other.
    const std::optional<AgentSession> found = session(sessionKey(provider, sessionId));
    const std::optional<QString> branch = notificationBranch(sessionId, provider, projectPath);
    if (found && state != SessionState::completed) {
        postSessionStateChange(state, std::nullopt, projectName, sessionDisplayTitle(*found), branch,
                               sessionId, projectPath);
        return;
    }

    // The transcript is read off the main thread: for the verdict of a finished session, and for
    // the title of one the monitor does not list (older than the recency filter lets through).
    // The agent's own transcript path from its hook call comes first: it holds whatever the
    // folder is named.
    std::optional<QString> hookTranscript;
    if (provider == Provider::claude) {
        if (const auto event = m_sessionMonitor->hookEvent(HookSessionKey{provider, sessionId}))
            hookTranscript = event->transcriptPath;
    }
    const QString home = homeDirectory();
    const bool wantsVerdict = state == SessionState::completed;
    auto read = [found, sessionId, provider, projectPath, home, hookTranscript,
                 wantsVerdict]() -> TranscriptReading {
        std::optional<QString> transcript;
        if (hookTranscript)
            transcript = checkedClaudeTranscriptPath(*hookTranscript, home);
        if (!transcript && found)
            transcript = sessionTranscriptPath(*found, home);
        if (!transcript && provider == Provider::claude)
            transcript = claudeTranscriptFile(sessionId, projectPath, home);
        TranscriptReading reading;
        if (!transcript)
            return reading;
        if (wantsVerdict)
            reading.verdict = TranscriptAnalyzer::analyzeTranscript(*transcript);
        if (!found && provider == Provider::claude)
            reading.firstUserMessage = firstUserMessageInTranscript(*transcript);
        return reading;
    };
    startTask(this, "read a transcript for a notification", QtConcurrent::run(&agentFilePool(), read),
              [this, found, state, projectName, branch, sessionId, provider,
               projectPath](const TranscriptReading& reading) {
                  const QString title = found ? sessionDisplayTitle(*found)
                                              : unlistedSessionTitle(sessionId, provider, projectPath,
                                                                     reading.firstUserMessage);
                  postSessionStateChange(state, reading.verdict, projectName, title, branch, sessionId,
                                         projectPath);
              });
}

std::optional<QString> MenuBarViewModel::notificationBranch(const QString& sessionId, Provider provider,
                                                            const QString& projectPath) const {
    // A session in a worktree is told by the worktree's branch, not the main checkout's.
    for (const Project& project : m_sessionMonitor->projects()) {
        for (const Workspace& workspace : project.workspaces) {
            if (workspace.isMain || !workspace.currentBranch)
                continue;
            for (const AgentSession& listed : workspace.sessions) {
                if (listed.id == sessionId && listed.provider == provider)
                    return workspace.currentBranch;
            }
        }
    }
    const auto& links = m_linker->projectLinks();
    if (const auto it = links.constFind(projectPath); it != links.constEnd())
        return it->branch;
    return std::nullopt;
}

QString MenuBarViewModel::unlistedSessionTitle(const QString& sessionId, Provider provider,
                                               const QString& projectPath,
                                               const std::optional<QString>& firstUserMessage) const {
    AgentSession unlisted;
    unlisted.id = sessionId;
    unlisted.provider = provider;
    unlisted.projectPath = projectPath;
    unlisted.firstUserMessage = firstUserMessage;
    const QString key = sessionKey(provider, sessionId);
    if (const auto name = m_sessionMonitor->customNameOverrides().constFind(key);
        name != m_sessionMonitor->customNameOverrides().constEnd())
        unlisted.customName = *name;
    return sessionDisplayTitle(unlisted);
}

void MenuBarViewModel::postSessionStateChange(SessionState state,
                                              const std::optional<TranscriptVerdict>& verdict,
                                              const QString& projectName, const QString& title,
                                              const std::optional<QString>& branch, const QString& sessionId,
                                              const QString& projectPath) {
    switch (state) {
    case SessionState::waitingForInput:
        m_notificationService->notifySessionWaiting(projectName, title, std::nullopt, branch, sessionId,
                                                    projectPath);
        return;
    case SessionState::stale:
        m_notificationService->notifySessionStale(projectName, title, branch, sessionId, projectPath);
        return;
    case SessionState::completed:
        postSessionFinished(verdict, projectName, title, branch, sessionId, projectPath);
        return;
    case SessionState::running:
    case SessionState::idle:
        return;
    }
}

void MenuBarViewModel::postSessionFinished(const std::optional<TranscriptVerdict>& verdict,
                                           const QString& projectName, const QString& title,
                                           const std::optional<QString>& branch, const QString& sessionId,
                                           const QString& projectPath) {
    if (!verdict) {
        m_notificationService->notifySessionFinished(projectName, title, std::nullopt, branch, sessionId,
                                                     projectPath);
        return;
    }
    switch (verdict->outcome) {
    case TranscriptOutcome::planReady:
        m_notificationService->notifySessionEvent(NotificationType::planReady, projectName, verdict->message,
                                                  branch, sessionId, projectPath);
        return;
    case TranscriptOutcome::reviewComplete:
        m_notificationService->notifySessionEvent(NotificationType::reviewComplete, projectName,
                                                  verdict->message, branch, sessionId, projectPath);
        return;
    case TranscriptOutcome::needsInput:
        m_notificationService->notifySessionWaiting(projectName, title, verdict->message, branch, sessionId,
                                                    projectPath);
        return;
    case TranscriptOutcome::taskCompleted:
    case TranscriptOutcome::apiError:
    case TranscriptOutcome::sessionLimitReached:
        m_notificationService->notifySessionFinished(projectName, title, verdict->message, branch, sessionId,
                                                     projectPath);
        return;
    }
}

} // namespace quorvel
