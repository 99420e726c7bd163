// The coordinator's start routine, the linked-repository store and the state-change handler.
#include "app/DebugLine.h"
#include "app/MenuBarViewModel.h"

#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "model/NotificationSound.h"
#include "sessions/LocalRepositoryCandidate.h"
#include "sessions/NotificationService.h"
#include "sessions/SessionMonitor.h"
#include "sessions/SoundPlayer.h"
#include "sessions/TranscriptAnalyzer.h"
#include "system/HomeDirectory.h"
#include "system/MonitoredRepoStore.h"
#include "system/Preferences.h"
#include "usage/UsageService.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QSet>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace quorvel {

void MenuBarViewModel::startServices(MonitoredRepoStore* modelContainer) {
    if (m_started)
        return;
    m_started = true;
    m_modelContainer = modelContainer;

    QPointer<MenuBarViewModel> self(this);
    m_sessionMonitor->setOnSessionStateChange(
        [self](const QString& sessionId, Provider provider, SessionState state, const QString& projectPath) {
            if (self)
                self->handleSessionStateChange(sessionId, provider, state, projectPath);
        });
    connect(m_gitHubService, &GitHubService::repositoryMoved, this, &MenuBarViewModel::recordMovedRepository);
    m_sessionMonitor->startMonitoring();
    if (m_usageService->showUsage())
        m_usageService->startPolling();
    startGitHubAndLinks();
}

QCoro::Task<void> MenuBarViewModel::startGitHubAndLinks() {
    // Detection, the first link pass and the link timer need git only, no token: they start at
    // once, whatever the keychain is doing (its unlock prompt may stay unanswered for long).
    const QList<MonitoredRepo> linked = fetchRepos();
    if (linked.isEmpty()) {
        // Detection looks at the monitored projects: it runs once the monitor has read them.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_sessionMonitor, &SessionMonitor::refreshApplied, this, [this, once] {
            disconnect(*once);
            autoDetectRepos();
        });
    }
    resolveAllLinks(linked);
    m_linkTimer = new QTimer(this);
    m_linkTimer->setInterval(kLinkTimerIntervalMs);
    connect(m_linkTimer, &QTimer::timeout, this, [this] { resolveAllLinks(fetchRepos()); });
    m_linkTimer->start();

    // GitHub polling waits for the stored token; with one, a pass then brings in GitHub's data.
    QPointer<MenuBarViewModel> self(this);
    QPointer<GitHubAuthService> auth(m_gitHubAuthService);
    co_await auth->loadStoredTokens();
    if (!self)
        co_return;
    if (const QList<MonitoredRepo> repos = fetchRepos(); !repos.isEmpty()) {
        if (m_gitHubAuthService->isAuthenticated())
            resolveAllLinks(repos); // polls, and links with the fresh lists
        else
            pollRepositories(repos);
    }
    // A sign-in (or a new token) brings GitHub's data at once, not at the next tick.
    for (auto signal : {&GitHubAuthService::cachedPATChanged, &GitHubAuthService::cachedOAuthTokenChanged})
        connect(m_gitHubAuthService, signal, this, [this] {
            if (m_gitHubAuthService->isAuthenticated())
                resolveAllLinks(fetchRepos());
        });
    emit servicesStarted();
}

QList<MonitoredRepo> MenuBarViewModel::fetchRepos() const {
    if (!m_modelContainer) {
        printDebugLine(QStringLiteral("[Links] fetchRepos: no model container"));
        return {};
    }
    const QList<MonitoredRepo> repos = m_modelContainer->repos();
    printDebugLine(QStringLiteral("[Links] fetchRepos: found ") + QString::number(repos.size()) +
                   QStringLiteral(" repos"));
    return repos;
}

QCoro::Task<void> MenuBarViewModel::autoDetectRepos() {
    if (!m_modelContainer)
        co_return;
    QPointer<MenuBarViewModel> self(this);
    QSet<QString> known;
    for (const MonitoredRepo& repo : fetchRepos())
        known.insert(repo.normalizedRemote);
    const QList<Project> projects = m_sessionMonitor->projects();
    int inserted = 0;
    for (const Project& project : projects) {
        const LocalRepositoryCandidate candidate = co_await resolveLocalRepository(project.path);
        if (!self || !self->m_modelContainer)
            co_return;
        if (candidate.validationError || candidate.normalizedRemote.isEmpty() ||
            known.contains(candidate.normalizedRemote))
            continue;
        const MonitoredRepo repo = candidate.toMonitoredRepo();
        if (m_modelContainer->insert(repo))
            continue; // not stored: nothing to count
        known.insert(candidate.normalizedRemote);
        ++inserted;
    }
    if (inserted == 0)
        co_return;
    const QList<MonitoredRepo> repos = fetchRepos();
    pollRepositories(repos);
    resolveAllLinks(repos);
}

void MenuBarViewModel::handleSessionStateChange(const QString& sessionId, Provider provider,
                                                SessionState state, const QString& projectPath) {
    const QString projectName = QFileInfo(projectPath).fileName();
    std::optional<AgentSession> found;
    for (const Project& project : m_sessionMonitor->projects()) {
        for (const AgentSession& s : project.sessions) {
            if (s.id == sessionId && s.provider == provider) {
                found = s;
                break;
            }
        }
        if (found)
            break;
    }
    const QString title = found ? sessionDisplayTitle(*found)
                                : QStringLiteral("Session ") + sessionId.left(8) + QStringLiteral("…");
    std::optional<QString> branch;
    if (const auto it = m_projectLinks.constFind(projectPath); it != m_projectLinks.constEnd())
        branch = it->branch;

    switch (state) {
    case SessionState::running:
    case SessionState::idle:
        return;
    case SessionState::waitingForInput:
        m_notificationService->notifySessionWaiting(projectName, title, std::nullopt, branch, sessionId,
                                                    projectPath);
        return;
    case SessionState::stale:
        m_notificationService->notifySessionStale(projectName, title, branch, sessionId, projectPath);
        return;
    case SessionState::completed:
        break;
    }

    std::optional<QString> transcript;
    if (found)
        transcript = found->transcriptPath(homeDirectory());
    else if (isSafePathComponent(sessionId))
        transcript = homeDirectory() +
                     (provider == Provider::codex ? QStringLiteral("/.codex") : QStringLiteral("/.claude")) +
                     QStringLiteral("/projects/") + projectDirectoryName(projectPath) + QLatin1Char('/') +
                     sessionId + QStringLiteral(".jsonl");
    // The transcript may be tens of megabytes: it is read off the main thread, and the
    // notification posted here once it has been read.
    auto* watcher = new QFutureWatcher<std::optional<TranscriptVerdict>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, projectName, title, branch, sessionId, projectPath] {
                watcher->deleteLater();
                postSessionFinished(watcher->result(), projectName, title, branch, sessionId, projectPath);
            });
    watcher->setFuture(QtConcurrent::run([transcript]() -> std::optional<TranscriptVerdict> {
        return transcript ? TranscriptAnalyzer::analyzeTranscript(*transcript) : std::nullopt;
    }));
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
