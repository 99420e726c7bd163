#pragma once

#include "github/GitHubAuthService.h"
#include "github/GitHubEndpoints.h"
#include "github/GitHubRepository.h"
#include "github/NetworkAccess.h"
#include "model/GitHubIssue.h"
#include "model/GitHubPR.h"
#include "model/MonitoredRepo.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimer;

namespace quorvel {

// The GitHub client: polls the linked repositories' open and recently closed issues, open pull
// requests, milestones and labels into caches keyed by "owner/name", and performs the writes the
// views offer, applying GitHub's reply to the caches at once. Main thread only. Passes and writes
// are not serialised: they may interleave, each applying its own reply when it arrives. Writes
// throw their failures (GitHubClientError and its subclasses) to the caller and
// never touch lastError(), which belongs to polling.
class GitHubService : public QObject {
    Q_OBJECT
public:
    template <typename T>
    using Cache = QHash<QString, QList<T>>;

    // lastError() of a pass made without a token.
    static constexpr auto kNoTokenError = "No GitHub token configured";

    explicit GitHubService(GitHubAuthService* authService, QObject* parent = nullptr);
    ~GitHubService() override;

    GitHubAuthService* authService() const { return m_authService; }
    const GitHubEndpoints& endpoints() const { return m_endpoints; }
    // Ignored (false) unless both bases are acceptable (https, or http to a loopback address).
    bool setEndpoints(const GitHubEndpoints& endpoints);

    // The caches' key of a repository: "owner/name", as the owner and name are written.
    static QString cacheKey(const QString& owner, const QString& repo);

    // Caches. Each write of one repository's list emits the cache's signal, equal or not.
    const Cache<GitHubIssue>& issues() const { return m_issues; }
    const Cache<GitHubIssue>& closedIssues() const { return m_closedIssues; }
    const Cache<GitHubPR>& pullRequests() const { return m_pullRequests; }
    const Cache<GitHubIssue::Milestone>& repoMilestones() const { return m_repoMilestones; }
    const Cache<GitHubIssue::Label>& repoLabels() const { return m_repoLabels; }
    qint64 issueStateVersion() const { return m_issueStateVersion; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> lastError() const { return m_lastError; }
    std::optional<qint64> rateLimitRemaining() const { return m_rateLimitRemaining; }
    // Stays empty: nothing fills it.
    const QList<GitHubRepository>& availableRepositories() const { return m_availableRepositories; }
    const QList<MonitoredRepo>& pollingRepos() const { return m_pollingRepos; }
    QTimer* pollTimer() const { return m_pollTimer; }

    // ---- polling ----
    // Replaces any running polling: a pass over `repos` starts right after this returns, then one
    // every `intervalSeconds` over the repositories held at that moment. Timed passes fetch only
    // what is due (see fetchDue).
    void startPolling(const QList<MonitoredRepo>& repos, int intervalSeconds);
    // One pass over `repos`, one repository after another, the five lists of each in order.
    // Never fails: problems go to lastError(). Lists GitHub reports unchanged (304 to our
    // If-None-Match) keep their cached entry. A repository another pass is fetching is not asked
    // for again: this pass waits for that one instead.
    QCoro::Task<void> fetchAll(QList<MonitoredRepo> repos);
    // fetchAll over the repositories of `repos` not fetched within the polling interval (the
    // automatic passes: whatever asks for them, each repository is polled once per interval).
    QCoro::Task<void> fetchDue(QList<MonitoredRepo> repos);
    // Forgets when each repository was last fetched, so the next fetchDue fetches them all.
    void markAllDue() { m_lastFetchStarted.clear(); }
    // The five list requests of a pass; none when GitHub answered that the list is unchanged.
    QCoro::Task<std::optional<QList<GitHubIssue>>> fetchOpenIssues(QString owner, QString repo,
                                                                   QString token);
    QCoro::Task<std::optional<QList<GitHubIssue>>> fetchClosedIssues(QString owner, QString repo,
                                                                     QString token);
    QCoro::Task<std::optional<QList<GitHubPR>>> fetchPullRequests(QString owner, QString repo, QString token);
    QCoro::Task<std::optional<QList<GitHubIssue::Milestone>>> fetchMilestones(QString owner, QString repo,
                                                                              QString token);
    QCoro::Task<std::optional<QList<GitHubIssue::Label>>> fetchLabels(QString owner, QString repo,
                                                                      QString token);

    // ---- milestones and labels ----
    QCoro::Task<GitHubIssue::Milestone> createMilestone(QString owner, QString repo, QString title,
                                                        std::optional<QString> description);
    QCoro::Task<GitHubIssue::Milestone> updateMilestone(QString owner, QString repo, qint64 number,
                                                        QString title, std::optional<QString> description);
    QCoro::Task<void> deleteMilestone(QString owner, QString repo, qint64 number);
    QCoro::Task<GitHubIssue::Label> createLabel(QString owner, QString repo, QString name, QString color,
                                                std::optional<QString> description);
    // A rename that changes only letter case goes through a temporary name (GitHub matches label
    // names without regard to case), with a rollback when the second step fails.
    QCoro::Task<GitHubIssue::Label> updateLabel(QString owner, QString repo, QString currentName,
                                                QString newName, QString color,
                                                std::optional<QString> description);
    QCoro::Task<void> deleteLabel(QString owner, QString repo, QString name);

    // "tmp-" and 8 hexadecimal digits that no label of `labels` has, ignoring case.
    static QString temporaryLabelName(const QList<GitHubIssue::Label>& labels,
                                      const std::function<QUuid()>& makeUuid = &QUuid::createUuid);

    // ---- issues ----
    // `body`: none leaves it out of the request. `labels`: none leaves them out, an empty list
    // sends []. When the request may have reached GitHub but no answer said so (a time-out, a
    // broken connection) it throws UncertainCreateError, and the next poll of the repository
    // looks for the issue and reports it with uncertainIssueResolved().
    QCoro::Task<GitHubIssue> createIssue(QString owner, QString repo, QString title,
                                         std::optional<QString> body, std::optional<QStringList> labels,
                                         std::optional<qint64> milestone);
    // Only the fields given are sent. `title`: none leaves it unchanged. `body`: none leaves the
    // description untouched (it is never sent as null, which would erase it); pass an empty text
    // to clear it. `clearMilestone` wins over `milestone`.
    QCoro::Task<GitHubIssue> updateIssue(QString owner, QString repo, qint64 number,
                                         std::optional<QString> title, std::optional<QString> body,
                                         std::optional<QStringList> labels, std::optional<qint64> milestone,
                                         bool clearMilestone);
    QCoro::Task<GitHubIssue> closeIssue(QString owner, QString repo, qint64 number);
    QCoro::Task<GitHubIssue> reopenIssue(QString owner, QString repo, qint64 number);

    // ---- pull requests ----
    QCoro::Task<GitHubPR> createPullRequest(QString owner, QString repo, QString title, QString body,
                                            QString head, QString base);

    // ---- branches and commits ----
    // The SHA of the commit `ref` (a branch, tag or SHA) points to.
    QCoro::Task<QString> fetchCommitSHA(QString owner, QString repo, QString ref);
    // Creates branch `name` at commit `oid`, linked to the issue with node id `issueId`; returns
    // the name GitHub reports.
    QCoro::Task<QString> createLinkedBranch(QString issueId, QString name, QString oid);

    // The GraphQL mutation document of createLinkedBranch.
    static const QString& createLinkedBranchMutation();

signals:
    void issuesChanged();
    void closedIssuesChanged();
    void pullRequestsChanged();
    void repoMilestonesChanged();
    void repoLabelsChanged();
    void issueStateVersionChanged();
    void isLoadingChanged();
    void lastErrorChanged();
    void rateLimitRemainingChanged();
    void pollTimerChanged();
    void pollingReposChanged();
    void availableRepositoriesChanged();
    // An issue whose create ended without an answer, looked for in the first fresh list of the
    // repository's open issues after it: `number` is the issue found, or 0 when it was not created.
    void uncertainIssueResolved(const QString& repoFullName, const QString& title, qint64 number);
    // GitHub answered a request for `oldFullName` from the repository's new place
    // (renamed or transferred): `newFullName` is its name now.
    void repositoryMoved(const QString& oldFullName, const QString& newFullName);
    // A repository's lists came back (or failed); `key` is writeKey() of the repository.
    void repositoryFetchFinished(const QString& key);

private:
    // A create that may or may not have happened, as recorded when its request failed.
    struct UncertainCreate {
        QString repoFullName;
        QString title;
        QSet<qint64> knownNumbers; // issues and pull requests known when it was sent

        bool operator==(const UncertainCreate&) const = default;
    };
    void noteUncertainCreate(const QString& owner, const QString& repo, const QString& title);
    void resolveUncertainCreates(const QString& repoFullName, const QList<GitHubIssue>& openIssues);

    QCoro::Task<GitHubIssue> setIssueState(QString owner, QString repo, qint64 number, bool closed);
    struct EtagEntry {
        QByteArray etag;
        QString token;
    };
    template <typename T>
    using Decoder = std::function<std::optional<QList<T>>(const QJsonArray&, QString*)>;

    // Repository names are matched without regard to case, as GitHub does.
    static QString writeKey(const QString& owner, const QString& repo);
    // The token for a write, or httpError(401) when none is held.
    QString requireToken() const;
    // One REST request under /repos/owner/repo. Applies the rate-limit header; throws on transport
    // failure. The caller checks the status. Redirects to the API host itself are followed (a
    // renamed or transferred repository); the token is never sent anywhere else.
    QCoro::Task<HttpReply> sendRepoRequest(QString owner, QString repo, QString encodedSuffix,
                                           QByteArray verb, std::optional<QJsonObject> body, QString token,
                                           QList<QPair<QByteArray, QByteArray>> extraHeaders);
    // A write's request: counted in m_completedWrites when it ends, however it ends. Every write
    // goes through here.
    QCoro::Task<HttpReply> sendWrite(QString owner, QString repo, QString encodedSuffix, QByteArray verb,
                                     std::optional<QJsonObject> body, QString token);
    // A write: token, request, exact status, rate limit; returns the body.
    QCoro::Task<QByteArray> write(QString owner, QString repo, QString encodedSuffix, QByteArray verb,
                                  std::optional<QJsonObject> body, int expectedStatus);
    template <typename T>
    QCoro::Task<std::optional<QList<T>>> fetchList(QString owner, QString repo, QString encodedSuffix,
                                                   QString token, Decoder<T> decode);
    QCoro::Task<GitHubIssue::Label> sendLabelUpdate(QString owner, QString repo, QString currentName,
                                                    QString newName, QString color,
                                                    std::optional<QString> description);
    void applyLabelChangeToCachedIssues(const QString& oldName,
                                        const std::optional<GitHubIssue::Label>& newLabel,
                                        const QString& repoKey);
    // The remaining-requests figure of a reply made with `token` (none for a token GitHub refused).
    void applyRateLimit(const HttpReply& reply, const QString& token);
    // A 401 means GitHub does not take `token`: the sign-in service drops it.
    void noteRefusedToken(const HttpReply& reply, const QString& token);
    // The figure belongs to the token it was read with: it goes when another token (or none) is used.
    void forgetRateLimitOfOtherToken();
    void bumpIssueStateVersion();
    void setIsLoading(bool value);
    void setLastError(const std::optional<QString>& value);
    void setPollingRepos(const QList<MonitoredRepo>& repos);
    // Whether `target` (a redirect's address) is on the API host, where the token may go.
    bool isApiAddress(const QUrl& target) const;
    // After a followed redirect of a request for owner/repo: the repository's full name at
    // `finalUrl`, asked from GitHub when the address names it by number only.
    QCoro::Task<void> noteMovedRepository(QString owner, QString repo, QUrl finalUrl, QString token);
    // A write to owner/repo ended: every list of it is asked for again in full at the next pass.
    void forgetListVersions(const QString& owner, const QString& repo);
    QCoro::Task<void> fetchRepository(MonitoredRepo repo, QString token);

    QPointer<GitHubAuthService> m_authService;
    GitHubEndpoints m_endpoints;
    Cache<GitHubIssue> m_issues;
    Cache<GitHubIssue> m_closedIssues;
    Cache<GitHubPR> m_pullRequests;
    Cache<GitHubIssue::Milestone> m_repoMilestones;
    Cache<GitHubIssue::Label> m_repoLabels;
    qint64 m_issueStateVersion = 0;
    bool m_isLoading = false;
    std::optional<QString> m_lastError;
    std::optional<qint64> m_rateLimitRemaining;
    QString m_rateLimitToken;
    QList<GitHubRepository> m_availableRepositories;
    QTimer* m_pollTimer = nullptr;
    QList<MonitoredRepo> m_pollingRepos;
    QHash<QString, EtagEntry> m_etags; // by request URL
    // Writes that have finished, by writeKey(): a list requested before one of them is dropped.
    QHash<QString, quint64> m_completedWrites;
    QList<UncertainCreate> m_uncertainCreates;
    // By writeKey(): repositories being fetched now, and when each fetch last started.
    QSet<QString> m_fetching;
    QHash<QString, qint64> m_lastFetchStarted; // steady clock, ms
    qint64 m_pollIntervalMs = 120000;
    QSet<QString> m_movesNoted;
};

} // namespace quorvel
