#include "github/GitHubService.h"

#include "github/GitHubAuthService.h"
#include "github/GitHubError.h"
#include "github/GitHubRest.h"
#include "system/DebugLine.h"

#include <QTimer>

#include <cstdio>

namespace quorvel {

namespace {

std::optional<QList<GitHubIssue::Milestone>> decodeMilestones(const QJsonArray& array, QString* error) {
    QList<GitHubIssue::Milestone> result;
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString entryError;
        auto milestone = GitHubIssue::Milestone::fromJson(array.at(i).toObject(), &entryError);
        if (!array.at(i).isObject() || !milestone) {
            *error = QStringLiteral("entry %1: %2")
                         .arg(i)
                         .arg(entryError.isEmpty() ? "not an object" : entryError);
            return std::nullopt;
        }
        result.append(*milestone);
    }
    return result;
}

std::optional<QList<GitHubIssue::Label>> decodeLabels(const QJsonArray& array, QString* error) {
    QList<GitHubIssue::Label> result;
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString entryError;
        auto label = GitHubIssue::Label::fromJson(array.at(i).toObject(), &entryError);
        if (!array.at(i).isObject() || !label) {
            *error = QStringLiteral("entry %1: %2")
                         .arg(i)
                         .arg(entryError.isEmpty() ? "not an object" : entryError);
            return std::nullopt;
        }
        result.append(*label);
    }
    return result;
}

std::optional<QList<GitHubIssue>> decodeIssues(const QJsonArray& array, QString* error) {
    return GitHubIssue::listFromJson(array, GitHubDateCoding::iso8601(), error);
}

std::optional<QList<GitHubPR>> decodePullRequests(const QJsonArray& array, QString* error) {
    return GitHubPR::listFromJson(array, error);
}

QList<GitHubIssue> withoutPullRequests(const QList<GitHubIssue>& entries) {
    QList<GitHubIssue> result;
    for (const GitHubIssue& issue : entries)
        if (!issue.pullRequest)
            result.append(issue);
    return result;
}

} // namespace

GitHubService::GitHubService(GitHubAuthService* authService, QObject* parent)
    : QObject(parent)
    , m_authService(authService) {
    if (authService) {
        m_endpoints = authService->endpoints();
        connect(authService, &GitHubAuthService::cachedPATChanged, this,
                &GitHubService::forgetRateLimitOfOtherToken);
        connect(authService, &GitHubAuthService::cachedOAuthTokenChanged, this,
                &GitHubService::forgetRateLimitOfOtherToken);
    }
}

GitHubService::~GitHubService() = default;

bool GitHubService::setEndpoints(const GitHubEndpoints& endpoints) {
    if (!endpoints.isAcceptable())
        return false;
    m_endpoints = endpoints;
    m_etags.clear();
    return true;
}

QString GitHubService::writeKey(const QString& owner, const QString& repo) {
    return (owner + QLatin1Char('/') + repo).toLower();
}

QString GitHubService::requireToken() const {
    const std::optional<QString> token = m_authService ? m_authService->token() : std::nullopt;
    if (!token)
        throw GitHubError::httpError(401);
    return *token;
}

void GitHubService::applyRateLimit(const HttpReply& reply, const QString& token) {
    // A refused token's reply counts the anonymous allowance, which is not this account's.
    if (reply.status == 401 || !reply.hasHeader("X-RateLimit-Remaining"))
        return;
    m_rateLimitToken = token;
    const std::optional<qint64> value = rest::parseRateLimitValue(reply.header("X-RateLimit-Remaining"));
    if (value == m_rateLimitRemaining)
        return;
    m_rateLimitRemaining = value;
    emit rateLimitRemainingChanged();
}

void GitHubService::noteRefusedToken(const HttpReply& reply, const QString& token) {
    if (reply.status != 401 || !m_authService)
        return;
    const QJsonValue message = rest::parseJson(reply.body).object().value(QStringLiteral("message"));
    m_authService->rejectToken(token, message.toString());
}

void GitHubService::forgetRateLimitOfOtherToken() {
    if (!m_rateLimitRemaining || (m_authService && m_authService->token() == m_rateLimitToken))
        return;
    m_rateLimitRemaining.reset();
    m_rateLimitToken.clear();
    emit rateLimitRemainingChanged();
}

void GitHubService::bumpIssueStateVersion() {
    ++m_issueStateVersion;
    emit issueStateVersionChanged();
}

void GitHubService::setIsLoading(bool value) {
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void GitHubService::setLastError(const std::optional<QString>& value) {
    if (m_lastError == value)
        return;
    m_lastError = value;
    emit lastErrorChanged();
}

void GitHubService::setPollingRepos(const QList<MonitoredRepo>& repos) {
    if (m_pollingRepos == repos)
        return;
    m_pollingRepos = repos;
    emit pollingReposChanged();
}

QCoro::Task<HttpReply> GitHubService::sendRepoRequest(QString owner, QString repo, QString encodedSuffix,
                                                      QByteArray verb, std::optional<QJsonObject> body,
                                                      QString token,
                                                      QList<QPair<QByteArray, QByteArray>> extraHeaders) {
    QPointer<GitHubService> self(this);
    const QUrl url = rest::repositoryUrl(m_endpoints.api, owner, repo, encodedSuffix);
    QNetworkRequest request = rest::request(url, token, body.has_value());
    for (const auto& [name, value] : extraHeaders)
        request.setRawHeader(name, value);
    // Arguments of co_await calls are named values throughout: GCC 12 mishandles temporaries there.
    const QByteArray payload = body ? rest::jsonBody(*body) : QByteArray();
    const HttpReply reply = co_await sendHttpRequest(request, verb, payload);
    if (!self)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."));
    applyRateLimit(reply, token);
    noteRefusedToken(reply, token);
    co_return reply;
}

QCoro::Task<HttpReply> GitHubService::sendWrite(QString owner, QString repo, QString encodedSuffix,
                                                QByteArray verb, std::optional<QJsonObject> body,
                                                QString token) {
    const QList<QPair<QByteArray, QByteArray>> noHeaders;
    const QString key = writeKey(owner, repo);
    QPointer<GitHubService> self(this);
    // Counted whatever the outcome: a failed or cut-off write may still have changed GitHub.
    HttpReply reply;
    try {
        reply = co_await sendRepoRequest(owner, repo, encodedSuffix, verb, body, token, noHeaders);
    } catch (...) {
        if (self)
            ++m_completedWrites[key];
        throw;
    }
    if (self)
        ++m_completedWrites[key];
    co_return reply;
}

QCoro::Task<QByteArray> GitHubService::write(QString owner, QString repo, QString encodedSuffix,
                                             QByteArray verb, std::optional<QJsonObject> body,
                                             int expectedStatus) {
    const QString token = requireToken();
    const HttpReply reply = co_await sendWrite(owner, repo, encodedSuffix, verb, body, token);
    if (reply.status != expectedStatus)
        throw GitHubError::httpError(reply.status);
    co_return reply.body;
}

// ---- polling -----------------------------------------------------------------------------------

void GitHubService::startPolling(const QList<MonitoredRepo>& repos, int intervalSeconds) {
    if (m_pollTimer) {
        m_pollTimer->stop();
        m_pollTimer->deleteLater();
        m_pollTimer = nullptr;
        emit pollTimerChanged();
    }
    setPollingRepos(repos);
    QTimer::singleShot(0, this, [this, repos] { fetchAll(repos); });
    auto* timer = new QTimer(this);
    timer->setInterval(std::max(1, intervalSeconds) * 1000);
    connect(timer, &QTimer::timeout, this, [this] { fetchAll(m_pollingRepos); });
    timer->start();
    m_pollTimer = timer;
    emit pollTimerChanged();
}

template <typename T>
QCoro::Task<std::optional<QList<T>>> GitHubService::fetchList(QString owner, QString repo,
                                                              QString encodedSuffix, QString token,
                                                              Decoder<T> decode) {
    QPointer<GitHubService> self(this);
    const QString url = rest::repositoryUrl(m_endpoints.api, owner, repo, encodedSuffix).toString();
    QList<QPair<QByteArray, QByteArray>> extra;
    const auto known = m_etags.constFind(url);
    const bool conditional = known != m_etags.cend() && known->token == token;
    if (conditional)
        extra.append({"If-None-Match", known->etag});
    const QByteArray verb("GET");
    const std::optional<QJsonObject> noBody;
    const QString key = writeKey(owner, repo);
    const quint64 writesBefore = m_completedWrites.value(key);
    const HttpReply reply = co_await sendRepoRequest(owner, repo, encodedSuffix, verb, noBody, token, extra);
    if (!self)
        co_return std::nullopt;
    // A write to this repository finished while the list was on its way: the list may predate it
    // (a closed issue would come back open). Drop it and its ETag; the next poll brings it fresh.
    if (m_completedWrites.value(key) != writesBefore) {
        m_etags.remove(url);
        co_return std::nullopt;
    }
    if (reply.status == 304 && conditional)
        co_return std::nullopt;
    if (reply.status != 200)
        throw GitHubError::httpError(reply.status);
    const QJsonDocument document = rest::parseJson(reply.body);
    if (!document.isArray())
        throw DecodingError(QStringLiteral("expected a JSON array"));
    QString error;
    std::optional<QList<T>> list = decode(document.array(), &error);
    if (!list)
        throw DecodingError(error);
    if (reply.hasHeader("ETag"))
        m_etags.insert(url, {reply.header("ETag"), token});
    else
        m_etags.remove(url);
    co_return list;
}

QCoro::Task<std::optional<QList<GitHubIssue>>> GitHubService::fetchOpenIssues(QString owner, QString repo,
                                                                              QString token) {
    const QString path = QStringLiteral("/issues?state=open&per_page=50");
    const Decoder<GitHubIssue> decode = &decodeIssues;
    auto list = co_await fetchList<GitHubIssue>(owner, repo, path, token, decode);
    if (list)
        *list = withoutPullRequests(*list);
    co_return list;
}

QCoro::Task<std::optional<QList<GitHubIssue>>> GitHubService::fetchClosedIssues(QString owner, QString repo,
                                                                                QString token) {
    const QString path = QStringLiteral("/issues?state=closed&per_page=30&sort=updated");
    const Decoder<GitHubIssue> decode = &decodeIssues;
    auto list = co_await fetchList<GitHubIssue>(owner, repo, path, token, decode);
    if (list)
        *list = withoutPullRequests(*list);
    co_return list;
}

QCoro::Task<std::optional<QList<GitHubPR>>> GitHubService::fetchPullRequests(QString owner, QString repo,
                                                                             QString token) {
    const QString path = QStringLiteral("/pulls?state=open&per_page=50");
    const Decoder<GitHubPR> decode = &decodePullRequests;
    co_return co_await fetchList<GitHubPR>(owner, repo, path, token, decode);
}

QCoro::Task<std::optional<QList<GitHubIssue::Milestone>>>
GitHubService::fetchMilestones(QString owner, QString repo, QString token) {
    const QString path = QStringLiteral("/milestones?state=open&per_page=100");
    const Decoder<GitHubIssue::Milestone> decode = &decodeMilestones;
    co_return co_await fetchList<GitHubIssue::Milestone>(owner, repo, path, token, decode);
}

QCoro::Task<std::optional<QList<GitHubIssue::Label>>> GitHubService::fetchLabels(QString owner, QString repo,
                                                                                 QString token) {
    const QString path = QStringLiteral("/labels?per_page=100");
    const Decoder<GitHubIssue::Label> decode = &decodeLabels;
    co_return co_await fetchList<GitHubIssue::Label>(owner, repo, path, token, decode);
}

QCoro::Task<void> GitHubService::fetchAll(QList<MonitoredRepo> repos) {
    QPointer<GitHubService> self(this);
    const std::optional<QString> token = m_authService ? m_authService->token() : std::nullopt;
    if (!token) {
        setLastError(QStringLiteral("No GitHub token configured"));
        printDebugLine(QStringLiteral("[GitHub] fetchAll: no token configured"));
        co_return;
    }
    setIsLoading(true);
    setLastError(std::nullopt);
    for (const MonitoredRepo& repo : repos) {
        if (repo.owner.isEmpty() || repo.name.isEmpty())
            continue;
        const QString key = repo.fullName();
        try {
            if (auto list = co_await fetchOpenIssues(repo.owner, repo.name, *token); self && list) {
                m_issues.insert(key, *list);
                emit issuesChanged();
                resolveUncertainCreates(key, *list);
            }
            if (!self)
                co_return;
            if (auto list = co_await fetchClosedIssues(repo.owner, repo.name, *token); self && list) {
                m_closedIssues.insert(key, *list);
                emit closedIssuesChanged();
            }
            if (!self)
                co_return;
            if (auto list = co_await fetchPullRequests(repo.owner, repo.name, *token); self && list) {
                m_pullRequests.insert(key, *list);
                emit pullRequestsChanged();
            }
            if (!self)
                co_return;
            if (auto list = co_await fetchMilestones(repo.owner, repo.name, *token); self && list) {
                m_repoMilestones.insert(key, *list);
                emit repoMilestonesChanged();
            }
            if (!self)
                co_return;
            if (auto list = co_await fetchLabels(repo.owner, repo.name, *token); self && list) {
                m_repoLabels.insert(key, *list);
                emit repoLabelsChanged();
            }
            if (!self)
                co_return;
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            setLastError(QStringLiteral("Failed to fetch ") + key + QStringLiteral(": ") +
                         QString::fromUtf8(error.what()));
        }
    }
    setIsLoading(false);
}

} // namespace quorvel
