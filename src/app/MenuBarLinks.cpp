// Linked repositories, the link pass and the manual issue sync.
#include "app/MenuBarViewModel.h"
#include "system/DebugLine.h"

#include "git/GitService.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "sessions/LocalRepositoryCandidate.h"
#include "sessions/SessionMonitor.h"
#include "system/MonitoredRepoStore.h"

#include <QDir>
#include <QTimer>
#include <QUrl>

namespace quorvel {

QString MenuBarViewModel::folderMatchKey(const QString& path) {
    QString clean =
        QDir::cleanPath(QUrl::fromLocalFile(path).adjusted(QUrl::NormalizePathSegments).toLocalFile());
    while (clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    while (clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

void MenuBarViewModel::resolveAllLinks(const QList<MonitoredRepo>& repos) {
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
    runLinkPass(repos);
}

void MenuBarViewModel::pollRepositories(const QList<MonitoredRepo>& repos) {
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

void MenuBarViewModel::recordMovedRepository(const QString& oldFullName, const QString& newFullName) {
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

QCoro::Task<void> MenuBarViewModel::runLinkPass(QList<MonitoredRepo> repos) {
    m_isResolvingLinks = true;
    QPointer<MenuBarViewModel> self(this);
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

QCoro::Task<void> MenuBarViewModel::resolveProjectLinks(QList<MonitoredRepo> repos) {
    QPointer<MenuBarViewModel> self(this);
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

QCoro::Task<std::optional<MonitoredRepo>> MenuBarViewModel::matchRepo(QString projectPath,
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

QCoro::Task<std::optional<QString>> MenuBarViewModel::linkRepo(QString path) {
    if (!m_repoStore)
        co_return QStringLiteral("Internal error: no data store available.");
    QPointer<MenuBarViewModel> self(this);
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

QCoro::Task<void> MenuBarViewModel::syncIssues() {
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
    QPointer<MenuBarViewModel> self(this);
    QPointer<GitHubService> github(m_gitHubService);
    co_await github->fetchAll(repos);
    if (!self)
        co_return;
    resolveAllLinks(fetchRepos());
    setIssueSyncStatus(IssueSyncStatus::synced);
}

} // namespace quorvel
