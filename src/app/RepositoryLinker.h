#pragma once

#include "model/GitHubIssue.h"
#include "model/GitHubPR.h"
#include "model/MonitoredRepo.h"
#include "model/Project.h"
#include "model/ProjectLink.h"
#include "system/MonitoredRepoStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QTimer;

namespace quorvel {

class GitHubAuthService;
class GitHubService;
class SessionMonitor;

// Links the monitored projects to GitHub: keeps the store of linked repositories, adds the
// projects' own repositories to it when none is linked, polls GitHub over them, and runs the link
// pass that gives each project its repository, branch, issue and pull request.
class RepositoryLinker : public QObject {
    Q_OBJECT
public:
    enum class IssueSyncStatus { idle, syncing, synced, noReposLinked, notAuthenticated };
    Q_ENUM(IssueSyncStatus)

    static constexpr int kPollingIntervalSeconds = 120;
    static constexpr int kLinkTimerIntervalMs = 30000;

    RepositoryLinker(SessionMonitor* monitor, GitHubAuthService* auth, GitHubService* github,
                     QObject* parent = nullptr);

    // Keeps the store of linked repositories and follows GitHub's renames into it.
    void useStore(MonitoredRepoStore* repoStore);
    // Runs the first link pass (and detection when nothing is linked) and arms the link timer,
    // then waits for the stored token and starts polling. Emits started() once that is done.
    // Called once, after useStore().
    QCoro::Task<void> start();

    // The store of linked repositories; none until useStore().
    MonitoredRepoStore* repoStore() const { return m_repoStore; }
    QList<MonitoredRepo> fetchRepos() const;
    QCoro::Task<void> autoDetectRepos();
    QTimer* linkTimer() const { return m_linkTimer; }

    // ---- what the link pass found ----
    const QHash<QString, ProjectLink>& projectLinks() const { return m_projectLinks; }
    int linkResolutionVersion() const { return m_linkResolutionVersion; }
    // Whether the linked repositories and the projects' repositories are known: the store is
    // there and a link pass has matched the projects to them. Until then no project has a
    // repository, which must not be read as "belongs to none".
    bool repositoriesKnown() const { return m_repositoriesKnown; }
    const QHash<QString, QList<GitHubPR>>& allPRsByRepo() const { return m_allPRsByRepo; }
    const QHash<QString, QString>& resolvedRepoNames() const { return m_resolvedRepoNames; }
    IssueSyncStatus issueSyncStatus() const { return m_issueSyncStatus; }
    std::optional<QString> repoFullName(const QString& path) const;
    QList<GitHubPR> openPRs(const QString& projectPath) const;
    QList<QPair<Project, GitHubIssue>> allProjectIssues() const;

    // ---- the link pass ----
    // Starts a link pass over `repos`. While one is still running none starts; one more pass then
    // follows it (however often it was asked for meanwhile).
    void resolveAllLinks(const QList<MonitoredRepo>& repos);
    QCoro::Task<void> resolveProjectLinks(QList<MonitoredRepo> repos);
    bool isResolvingLinks() const { return m_isResolvingLinks; }
    QCoro::Task<std::optional<MonitoredRepo>> matchRepo(QString projectPath, QList<MonitoredRepo> repos);
    // The project's branch is now `branch`: its link says so at once, and a pass follows.
    void takeBranch(const QString& branch, const QString& projectPath);
    // Nothing on success, else the message to show.
    QCoro::Task<std::optional<QString>> linkRepo(QString path);
    QCoro::Task<void> syncIssues();
    // The folder match key: the standardised path without any leading or trailing "/".
    static QString folderMatchKey(const QString& path);

signals:
    void projectLinksChanged();
    void linkResolutionVersionChanged();
    void allPRsByRepoChanged();
    void resolvedRepoNamesChanged();
    void issueSyncStatusChanged();
    // A link pass finished (after linkResolutionVersion was raised).
    void linkPassFinished();
    // start() has read the stored tokens, started polling and armed the link timer.
    void started();

private:
    void setIssueSyncStatus(IssueSyncStatus status);
    void setProjectLink(const QString& path, const ProjectLink& link);
    void raiseLinkResolutionVersion();
    QCoro::Task<void> runLinkPass(QList<MonitoredRepo> repos);
    // Polling over `repos`, started anew only when the list of repositories changed.
    void pollRepositories(const QList<MonitoredRepo>& repos);
    // GitHub moved a linked repository: the store takes its new name.
    void recordMovedRepository(const QString& oldFullName, const QString& newFullName);

    SessionMonitor* m_sessionMonitor;
    GitHubAuthService* m_gitHubAuthService;
    GitHubService* m_gitHubService;
    QPointer<MonitoredRepoStore> m_repoStore;
    QTimer* m_linkTimer = nullptr;
    bool m_isResolvingLinks = false;
    bool m_linkPassRequested = false;
    bool m_repositoriesKnown = false;
    QHash<QString, ProjectLink> m_projectLinks;
    int m_linkResolutionVersion = 0;
    QHash<QString, QList<GitHubPR>> m_allPRsByRepo;
    QHash<QString, QString> m_resolvedRepoNames;
    IssueSyncStatus m_issueSyncStatus = IssueSyncStatus::idle;
};

} // namespace quorvel
