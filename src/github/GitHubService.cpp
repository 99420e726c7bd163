#include "github/GitHubService.h"

#include "github/GitHubAuthService.h"
#include "github/GitHubError.h"
#include "github/GitHubRest.h"
#include "system/DebugLine.h"
#include "system/StartTask.h"

#include <QJsonArray>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <chrono>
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

// Milliseconds on a clock that never jumps (a changed system time does not make a poll due).
qint64 steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// GitHub moves a renamed or transferred repository's requests with a redirect; a few hops at
// most, so a loop between addresses ends.
constexpr int kMaxRedirects = 5;

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 307 || status == 308;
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

QString GitHubService::cacheKey(const QString& owner, const QString& repo) {
    return owner + QLatin1Char('/') + repo;
}

QString GitHubService::writeKey(const QString& owner, const QString& repo) {
    return cacheKey(owner, repo).toLower();
}

QString GitHubService::requireToken() const {
    const std::optional<QString> token = m_authService ? m_authService->token() : std::nullopt;
    if (!token)
        throw GitHubError::httpError(401);
    return *token;
}

void GitHubService::applyRateLimit(const HttpReply& reply, const QString& token) {
    // Every answer carries the figure as GitHub counts it then, a refusal's (401) included.
    if (!reply.hasHeader("X-RateLimit-Remaining"))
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
    // Lists fetched with another token (or none) may differ: the next pass fetches everything.
    markAllDue();
    const std::optional<QString> token = m_authService ? m_authService->token() : std::nullopt;
    if (token && m_lastError == QLatin1String(kNoTokenError))
        setLastError(std::nullopt);
    if (!m_rateLimitRemaining || token == m_rateLimitToken)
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

bool GitHubService::isApiAddress(const QUrl& target) const {
    const QUrl& api = m_endpoints.api;
    if (!target.isValid() || target.scheme() != api.scheme() || !target.userInfo().isEmpty() ||
        target.host().compare(api.host(), Qt::CaseInsensitive) != 0 || target.port(-1) != api.port(-1))
        return false;
    // Under the API's own path (an enterprise host serves it below "/api/v3").
    QString prefix = api.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    const QString path = target.path(QUrl::FullyEncoded);
    return prefix.isEmpty() || path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

QCoro::Task<HttpReply> GitHubService::sendRepoRequest(QString owner, QString repo, QString encodedSuffix,
                                                      QByteArray verb, std::optional<QJsonObject> body,
                                                      QString token,
                                                      QList<QPair<QByteArray, QByteArray>> extraHeaders) {
    QPointer<GitHubService> self(this);
    QUrl url = rest::repositoryUrl(m_endpoints.api, owner, repo, encodedSuffix);
    // Arguments of co_await calls are named values throughout: GCC 12 mishandles temporaries there.
    const QByteArray payload = body ? rest::jsonBody(*body) : QByteArray();
    HttpReply reply;
    bool moved = false;
    for (int hop = 0;; ++hop) {
        QNetworkRequest request = rest::request(url, token, body.has_value());
        for (const auto& [name, value] : extraHeaders)
            request.setRawHeader(name, value);
        reply = co_await sendHttpRequest(request, verb, payload);
        if (!self)
            throw NetworkError(QNetworkReply::OperationCanceledError,
                               QStringLiteral("The request was cancelled."));
        if (!isRedirectStatus(reply.status) || hop == kMaxRedirects)
            break;
        // GitHub asks for the same request, unchanged, at the new address.
        const QUrl target = url.resolved(QUrl::fromEncoded(reply.header("Location"), QUrl::StrictMode));
        if (!isApiAddress(target)) {
            qWarning("GitHub redirect not followed: it leads off the API host");
            break;
        }
        url = target;
        moved = true;
    }
    // The refusal first: dropping the token forgets the figure of the token it had, and this
    // answer's figure (a 401's too) is the one GitHub gives now.
    noteRefusedToken(reply, token);
    applyRateLimit(reply, token);
    if (moved && reply.status >= 200 && reply.status < 300)
        startTask(this, "record a moved repository", noteMovedRepository(owner, repo, url, token));
    co_return reply;
}

QCoro::Task<void> GitHubService::noteMovedRepository(QString owner, QString repo, QUrl finalUrl,
                                                     QString token) {
    const QString oldName = cacheKey(owner, repo);
    if (m_movesNoted.contains(oldName.toLower()))
        co_return;
    m_movesNoted.insert(oldName.toLower());
    QPointer<GitHubService> self(this);
    QString prefix = m_endpoints.api.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    const QStringList parts =
        finalUrl.path(QUrl::FullyDecoded).mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString newName;
    if (parts.size() >= 3 && parts.at(0) == QLatin1String("repos")) {
        newName = parts.at(1) + QLatin1Char('/') + parts.at(2);
    } else if (parts.size() >= 2 && parts.at(0) == QLatin1String("repositories")) {
        // The address names the repository by number: its record has the name.
        const QUrl address = joinedUrl(m_endpoints.api, QStringLiteral("/repositories/") +
                                                            rest::encodedPathSegment(parts.at(1)));
        const QNetworkRequest request = rest::request(address, token, false);
        const QByteArray verb("GET");
        const QByteArray noBody;
        try {
            const HttpReply reply = co_await sendHttpRequest(request, verb, noBody);
            if (!self)
                co_return;
            applyRateLimit(reply, token);
            if (reply.status == 200)
                newName = rest::parseJson(reply.body).object().value(QStringLiteral("full_name")).toString();
        } catch (const std::exception&) {
        }
    }
    if (!self)
        co_return;
    const QStringList names = newName.split(QLatin1Char('/'));
    const bool valid = names.size() == 2 && rest::isValidRepositoryComponent(names.at(0)) &&
                       rest::isValidRepositoryComponent(names.at(1));
    if (!valid || newName.compare(oldName, Qt::CaseInsensitive) == 0) {
        // Asked again at a later redirect.
        m_movesNoted.remove(oldName.toLower());
        co_return;
    }
    printDebugLine(QStringLiteral("[GitHub] ") + oldName + QStringLiteral(" is now ") + newName);
    emit repositoryMoved(oldName, newName);
}

void GitHubService::forgetListVersions(const QString& owner, const QString& repo) {
    const QString prefix = rest::repositoryUrl(m_endpoints.api, owner, repo, QStringLiteral("/")).toString();
    for (auto it = m_etags.begin(); it != m_etags.end();)
        it = it.key().startsWith(prefix, Qt::CaseInsensitive) ? m_etags.erase(it) : std::next(it);
}

QCoro::Task<HttpReply> GitHubService::sendWrite(QString owner, QString repo, QString encodedSuffix,
                                                QByteArray verb, std::optional<QJsonObject> body,
                                                QString token) {
    const QList<QPair<QByteArray, QByteArray>> noHeaders;
    const QString key = writeKey(owner, repo);
    QPointer<GitHubService> self(this);
    // Counted whatever the outcome: a failed or cut-off write may still have changed GitHub.
    // The lists it may have changed are asked for in full next time: their cached copies were
    // edited here, so "unchanged since" (304) would keep this edit even after GitHub undid it.
    HttpReply reply;
    try {
        reply = co_await sendRepoRequest(owner, repo, encodedSuffix, verb, body, token, noHeaders);
    } catch (...) {
        if (self) {
            ++m_completedWrites[key];
            forgetListVersions(owner, repo);
        }
        throw;
    }
    if (self) {
        ++m_completedWrites[key];
        forgetListVersions(owner, repo);
    }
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
    m_pollIntervalMs = std::max(1, intervalSeconds) * 1000;
    QTimer::singleShot(0, this, [this, repos] { startTask(this, "poll GitHub", fetchDue(repos)); });
    auto* timer = new QTimer(this);
    timer->setInterval(m_pollIntervalMs);
    connect(timer, &QTimer::timeout, this,
            [this] { startTask(this, "poll GitHub", fetchDue(m_pollingRepos)); });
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
        setLastError(QString::fromLatin1(kNoTokenError));
        printDebugLine(QStringLiteral("[GitHub] fetchAll: no token configured"));
        co_return;
    }
    setIsLoading(true);
    setLastError(std::nullopt);
    QSet<QString> others; // being fetched by another pass
    for (const MonitoredRepo& repo : repos) {
        if (repo.owner.isEmpty() || repo.name.isEmpty())
            continue;
        const QString key = writeKey(repo.owner, repo.name);
        if (m_fetching.contains(key)) {
            others.insert(key);
            continue;
        }
        co_await fetchRepository(repo, *token);
        if (!self)
            co_return;
    }
    // Their lists arrive with the other pass; this one ends when they are in.
    while (std::any_of(others.cbegin(), others.cend(),
                       [this](const QString& k) { return m_fetching.contains(k); })) {
        co_await qCoro(this, &GitHubService::repositoryFetchFinished);
        if (!self)
            co_return;
    }
    setIsLoading(false);
}

QCoro::Task<void> GitHubService::fetchDue(QList<MonitoredRepo> repos) {
    QPointer<GitHubService> self(this);
    const qint64 now = steadyNowMs();
    QList<MonitoredRepo> due;
    for (const MonitoredRepo& repo : repos) {
        const auto last = m_lastFetchStarted.constFind(writeKey(repo.owner, repo.name));
        // A little slack, so a timer that fires a moment early still finds its repository due.
        if (m_fetching.contains(writeKey(repo.owner, repo.name)) || last == m_lastFetchStarted.cend() ||
            now - *last >= m_pollIntervalMs - 1000)
            due.append(repo);
    }
    if (due.isEmpty())
        co_return;
    co_await fetchAll(due);
}

QCoro::Task<void> GitHubService::fetchRepository(MonitoredRepo repo, QString token) {
    QPointer<GitHubService> self(this);
    const QString key = repo.fullName();
    const QString fetchKey = writeKey(repo.owner, repo.name);
    m_fetching.insert(fetchKey);
    m_lastFetchStarted.insert(fetchKey, steadyNowMs());
    try {
        if (auto list = co_await fetchOpenIssues(repo.owner, repo.name, token); self && list) {
            m_issues.insert(key, *list);
            emit issuesChanged();
            resolveUncertainCreates(key, *list);
        }
        if (!self)
            co_return;
        if (auto list = co_await fetchClosedIssues(repo.owner, repo.name, token); self && list) {
            m_closedIssues.insert(key, *list);
            emit closedIssuesChanged();
        }
        if (!self)
            co_return;
        if (auto list = co_await fetchPullRequests(repo.owner, repo.name, token); self && list) {
            m_pullRequests.insert(key, *list);
            emit pullRequestsChanged();
        }
        if (!self)
            co_return;
        if (auto list = co_await fetchMilestones(repo.owner, repo.name, token); self && list) {
            m_repoMilestones.insert(key, *list);
            emit repoMilestonesChanged();
        }
        if (!self)
            co_return;
        if (auto list = co_await fetchLabels(repo.owner, repo.name, token); self && list) {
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
    m_fetching.remove(fetchKey);
    emit repositoryFetchFinished(fetchKey);
}

} // namespace quorvel
