#include "app/RepositoryLinker.h"

#include "git/GitService.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "sessions/LocalRepositoryCandidate.h"
#include "sessions/SessionMonitor.h"
#include "system/DebugLine.h"
#include "system/MonitoredRepoStore.h"
#include "system/StartTask.h"

#include <QDir>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace quorvel {

RepositoryLinker::RepositoryLinker(SessionMonitor* monitor, GitHubAuthService* auth, GitHubService* github,
                                   QObject* parent)
    : QObject(parent)
    , m_sessionMonitor(monitor)
    , m_gitHubAuthService(auth)
    , m_gitHubService(github) {}

void RepositoryLinker::setIssueSyncStatus(IssueSyncStatus status) {
    if (m_issueSyncStatus == status)
        return;
    m_issueSyncStatus = status;
    emit issueSyncStatusChanged();
}

void RepositoryLinker::setProjectLink(const QString& path, const ProjectLink& link) {
    m_projectLinks.insert(path, link);
    emit projectLinksChanged();
}

void RepositoryLinker::raiseLinkResolutionVersion() {
    ++m_linkResolutionVersion;
    emit linkResolutionVersionChanged();
}

void RepositoryLinker::takeBranch(const QString& branch, const QString& projectPath) {
    const auto it = m_projectLinks.constFind(projectPath);
    if (it == m_projectLinks.constEnd() || it->branch != branch) {
        ProjectLink link;
        link.branch = branch;
        if (it != m_projectLinks.constEnd()) {
            link.issue = it->issue;
            link.pullRequest = it->pullRequest;
        }
        setProjectLink(projectPath, link);
        raiseLinkResolutionVersion();
    }
    resolveAllLinks(fetchRepos());
}

void RepositoryLinker::useStore(MonitoredRepoStore* repoStore) {
    m_repoStore = repoStore;
    connect(m_gitHubService, &GitHubService::repositoryMoved, this, &RepositoryLinker::recordMovedRepository);
}

QCoro::Task<void> RepositoryLinker::start() {
    // Detection, the first link pass and the link timer need git only, no token: they start at
    // once, whatever the keychain is doing (its unlock prompt may stay unanswered for long).
    const QList<MonitoredRepo> linked = fetchRepos();
    if (linked.isEmpty()) {
        // Detection looks at the monitored projects: it runs once the monitor has read them.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_sessionMonitor, &SessionMonitor::refreshApplied, this, [this, once] {
            disconnect(*once);
            startTask(this, "autoDetectRepos", autoDetectRepos());
        });
    }
    resolveAllLinks(linked);
    m_linkTimer = new QTimer(this);
    m_linkTimer->setInterval(kLinkTimerIntervalMs);
    connect(m_linkTimer, &QTimer::timeout, this, [this] { resolveAllLinks(fetchRepos()); });
    m_linkTimer->start();

    // GitHub polling waits for the stored token; with one, a pass then brings in GitHub's data.
    QPointer<RepositoryLinker> self(this);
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
    emit started();
}

QList<MonitoredRepo> RepositoryLinker::fetchRepos() const {
    if (!m_repoStore) {
        printDebugLine(QStringLiteral("[Links] fetchRepos: no model container"));
        return {};
    }
    const QList<MonitoredRepo> repos = m_repoStore->repos();
    printDebugLine(QStringLiteral("[Links] fetchRepos: found ") + QString::number(repos.size()) +
                   QStringLiteral(" repos"));
    return repos;
}

QCoro::Task<void> RepositoryLinker::autoDetectRepos() {
    if (!m_repoStore)
        co_return;
    QPointer<RepositoryLinker> self(this);
    const QList<Project> projects = m_sessionMonitor->projects();
    int inserted = 0;
    for (const Project& project : projects) {
        const LocalRepositoryCandidate candidate = co_await resolveLocalRepository(project.path);
        if (!self || !self->m_repoStore)
            co_return;
        if (candidate.validationError || candidate.normalizedRemote.isEmpty())
            continue;
        // Read the store again after git answered: another detection (the one at start-up, or one
        // asked for in the settings) may have linked the repository meanwhile.
        const QList<MonitoredRepo> linked = m_repoStore->repos();
        if (std::any_of(linked.cbegin(), linked.cend(), [&candidate](const MonitoredRepo& repo) {
                return repo.normalizedRemote == candidate.normalizedRemote;
            }))
            continue;
        const MonitoredRepo repo = candidate.toMonitoredRepo();
        if (m_repoStore->insert(repo))
            continue; // not stored: nothing to count
        ++inserted;
    }
    if (inserted == 0)
        co_return;
    const QList<MonitoredRepo> repos = fetchRepos();
    pollRepositories(repos);
    resolveAllLinks(repos);
}

QString RepositoryLinker::folderMatchKey(const QString& path) {
    QString clean =
        QDir::cleanPath(QUrl::fromLocalFile(path).adjusted(QUrl::NormalizePathSegments).toLocalFile());
    while (clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    while (clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

void RepositoryLinker::resolveAllLinks(const QList<MonitoredRepo>& repos) {
    printDebugLine(QStringLiteral("[Links] resolveAllLinks called with ") + QString::number(repos.size()) +
                   QStringLiteral(" repos, ") + QString::number(m_sessionMonitor->projects().size()) +
                   QStringLiteral(" projects"));
    // A pass that is still waiting for git or GitHub is not joined by another: passes would only
    // pile up behind slow replies, each asking GitHub for the same lists again. One more pass
    // runs after it, over the repositories linked by then, so no request is lost.
    if (m_isResolvingLinks) {
        printDebugLine(QStringLiteral("[Links] Previous link pass still running; another follows it"));
        m_linkPassRequested = true;
        return;
    }
    if (!repos.isEmpty() && m_gitHubAuthService->isAuthenticated())
        pollRepositories(repos);
    startTask(this, "runLinkPass", runLinkPass(repos));
}

void RepositoryLinker::pollRepositories(const QList<MonitoredRepo>& repos) {
    // Restarting polling runs a pass at once: only a changed list of repositories calls for that.
    const auto names = [](const QList<MonitoredRepo>& list) {
        QStringList result;
        for (const MonitoredRepo& repo : list)
            result.append(repo.fullName().toLower());
        return result;
    };
    const QTimer* timer = m_gitHubService->pollTimer();
    if (timer && timer->isActive() && names(m_gitHubService->pollingRepos()) == names(repos))
        return;
    m_gitHubService->startPolling(repos, kPollingIntervalSeconds);
}

void RepositoryLinker::recordMovedRepository(const QString& oldFullName, const QString& newFullName) {
    if (!m_repoStore)
        return;
    const QStringList parts = newFullName.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return;
    for (MonitoredRepo repo : m_repoStore->repos()) {
        if (repo.fullName().compare(oldFullName, Qt::CaseInsensitive) != 0)
            continue;
        repo.owner = parts.at(0);
        repo.name = parts.at(1);
        if (const auto error = m_repoStore->update(repo)) {
            qWarning("Could not record the new name of %s: %s", qUtf8Printable(oldFullName),
                     qUtf8Printable(error->description()));
            return;
        }
    }
    resolveAllLinks(fetchRepos());
}

QCoro::Task<void> RepositoryLinker::runLinkPass(QList<MonitoredRepo> repos) {
    m_isResolvingLinks = true;
    QPointer<RepositoryLinker> self(this);
    co_await resolveProjectLinks(repos);
    if (!self)
        co_return;
    m_isResolvingLinks = false;
    emit linkPassFinished();
    if (m_linkPassRequested) {
        m_linkPassRequested = false;
        resolveAllLinks(fetchRepos());
    }
}

QCoro::Task<void> RepositoryLinker::resolveProjectLinks(QList<MonitoredRepo> repos) {
    QPointer<RepositoryLinker> self(this);
    QPointer<GitHubService> github(m_gitHubService);
    if (!repos.isEmpty() && m_gitHubAuthService->isAuthenticated()) {
        printDebugLine(QStringLiteral("[Links] Fetching GitHub data for ") + QString::number(repos.size()) +
                       QStringLiteral(" repos"));
        // Only what polling has not fetched within its interval: a pass every 30 seconds must not
        // make every list request go out four times as often.
        co_await github->fetchDue(repos);
        if (!self)
            co_return;
    }
    m_allPRsByRepo = m_gitHubService->pullRequests();
    emit allPRsByRepoChanged();
    qsizetype total = 0;
    for (const auto& list : std::as_const(m_allPRsByRepo))
        total += list.size();
    printDebugLine(QStringLiteral("[Links] Cached PRs for ") + QString::number(m_allPRsByRepo.size()) +
                   QStringLiteral(" repos, total PRs: ") + QString::number(total));

    const QList<Project> projects = m_sessionMonitor->projects();
    for (const Project& project : projects) {
        const auto repo = co_await matchRepo(project.path, repos);
        if (!self)
            co_return;
        QList<GitHubIssue> issues;
        QList<GitHubPR> pulls;
        if (repo) {
            const QString fullName = repo->fullName();
            m_resolvedRepoNames.insert(project.path, fullName);
            emit resolvedRepoNamesChanged();
            printDebugLine(QStringLiteral("[Links] Matched project '") + project.path +
                           QStringLiteral("' -> repo '") + fullName + QLatin1Char('\''));
            issues = m_gitHubService->issues().value(fullName);
            pulls = m_gitHubService->pullRequests().value(fullName);
        } else {
            printDebugLine(QStringLiteral("[Links] No repo match for project '") + project.path +
                           QLatin1Char('\''));
        }
        const ProjectLink link = co_await LinkResolver::resolveLink(project.path, issues, pulls);
        if (!self)
            co_return;
        setProjectLink(project.path, link);
        printDebugLine(
            QStringLiteral("[Links] Resolved link for '") + project.path + QStringLiteral("': branch=") +
            link.branch.value_or(QStringLiteral("nil")) + QStringLiteral(", issue=#") +
            (link.issue ? QString::number(link.issue->number) : QStringLiteral("nil")) +
            QStringLiteral(", pr=#") +
            (link.pullRequest ? QString::number(link.pullRequest->number) : QStringLiteral("nil")));
    }
    // The projects now have their repositories (those that have one): from here on a project
    // without one belongs to none.
    m_repositoriesKnown = !m_repoStore.isNull();
    raiseLinkResolutionVersion();
}

QCoro::Task<std::optional<MonitoredRepo>> RepositoryLinker::matchRepo(QString projectPath,
                                                                      QList<MonitoredRepo> repos) {
    const QString key = folderMatchKey(projectPath);
    for (const MonitoredRepo& repo : repos)
        if (folderMatchKey(repo.localPath) == key)
            co_return repo;
    const QString origin = QStringLiteral("origin");
    const auto remote = co_await GitService::remoteURL(projectPath, origin);
    if (!remote)
        co_return std::nullopt;
    const auto parsed = parseGitHubRemote(*remote);
    if (!parsed || repos.isEmpty())
        co_return std::nullopt;
    for (const MonitoredRepo& repo : repos) {
        if (!repo.normalizedRemote.isEmpty()) {
            if (repo.normalizedRemote == parsed->normalizedRemote)
                co_return repo;
        } else if (const auto own = parseGitHubRemote(repo.remoteURL);
                   own && own->normalizedRemote == parsed->normalizedRemote) {
            co_return repo;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> RepositoryLinker::linkRepo(QString path) {
    if (!m_repoStore)
        co_return QStringLiteral("Internal error: no data store available.");
    QPointer<RepositoryLinker> self(this);
    const LocalRepositoryCandidate candidate = co_await resolveLocalRepository(path);
    if (!self)
        co_return std::nullopt;
    if (candidate.validationError)
        co_return candidate.validationError;
    if (!m_repoStore)
        co_return QStringLiteral("Internal error: no data store available.");
    const QList<MonitoredRepo> existing = fetchRepos();
    const bool linked =
        std::any_of(existing.begin(), existing.end(),
                    [&](const MonitoredRepo& r) { return r.localPath == candidate.localPath; }) ||
        std::any_of(existing.begin(), existing.end(),
                    [&](const MonitoredRepo& r) { return r.normalizedRemote == candidate.normalizedRemote; });
    if (linked) {
        resolveAllLinks(fetchRepos());
        co_return std::nullopt;
    }
    const MonitoredRepo repo = candidate.toMonitoredRepo();
    if (const auto error = m_repoStore->insert(repo))
        co_return error->description();
    const QList<MonitoredRepo> repos = fetchRepos();
    if (m_gitHubAuthService->isAuthenticated()) {
        pollRepositories(repos);
        QPointer<GitHubService> github(m_gitHubService);
        co_await github->fetchDue(repos);
        if (!self)
            co_return std::nullopt;
    }
    resolveAllLinks(fetchRepos());
    co_return std::nullopt;
}

QCoro::Task<void> RepositoryLinker::syncIssues() {
    setIssueSyncStatus(IssueSyncStatus::syncing);
    const QList<MonitoredRepo> repos = fetchRepos();
    if (repos.isEmpty()) {
        setIssueSyncStatus(IssueSyncStatus::noReposLinked);
        co_return;
    }
    if (!m_gitHubAuthService->isAuthenticated()) {
        setIssueSyncStatus(IssueSyncStatus::notAuthenticated);
        co_return;
    }
    QPointer<RepositoryLinker> self(this);
    QPointer<GitHubService> github(m_gitHubService);
    co_await github->fetchAll(repos);
    if (!self)
        co_return;
    resolveAllLinks(fetchRepos());
    setIssueSyncStatus(IssueSyncStatus::synced);
}

std::optional<QString> RepositoryLinker::repoFullName(const QString& path) const {
    const QString key = folderMatchKey(path);
    if (m_repoStore)
        for (const MonitoredRepo& repo : m_repoStore->repos())
            if (folderMatchKey(repo.localPath) == key)
                return repo.fullName();
    if (const auto it = m_resolvedRepoNames.constFind(path); it != m_resolvedRepoNames.constEnd())
        return *it;
    return std::nullopt;
}

QList<GitHubPR> RepositoryLinker::openPRs(const QString& projectPath) const {
    const auto fullName = repoFullName(projectPath);
    if (!fullName) {
        printDebugLine(QStringLiteral("[Links] openPRs: no repo match for project '") + projectPath +
                       QLatin1Char('\''));
        return {};
    }
    const QList<GitHubPR> pulls = m_allPRsByRepo.value(*fullName);
    printDebugLine(QStringLiteral("[Links] openPRs: matched repo '") + *fullName + QStringLiteral("' with ") +
                   QString::number(pulls.size()) + QStringLiteral(" PRs for project '") + projectPath +
                   QLatin1Char('\''));
    return pulls;
}

QList<QPair<Project, GitHubIssue>> RepositoryLinker::allProjectIssues() const {
    QList<QPair<Project, GitHubIssue>> result;
    for (const Project& project : m_sessionMonitor->projects()) {
        const auto fullName = repoFullName(project.path);
        if (!fullName)
            continue;
        for (const GitHubIssue& issue : m_gitHubService->issues().value(*fullName))
            result.append({project, issue});
    }
    return result;
}

} // namespace quorvel
