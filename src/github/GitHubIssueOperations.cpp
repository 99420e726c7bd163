// Issue writes of GitHubService: create, update, close, reopen.
#include "github/GitHubError.h"
#include "github/GitHubRest.h"
#include "github/GitHubService.h"

#include <QJsonArray>

#include <algorithm>

namespace quorvel {

namespace {

GitHubIssue decodeIssue(const QByteArray& body) {
    const QJsonDocument document = rest::parseJson(body);
    if (!document.isObject())
        throw DecodingError(QStringLiteral("expected a JSON object"));
    QString error;
    std::optional<GitHubIssue> issue =
        GitHubIssue::fromJson(document.object(), GitHubDateCoding::iso8601(), &error);
    if (!issue)
        throw DecodingError(error);
    return *issue;
}

bool containsNumber(const QList<GitHubIssue>& list, qint64 number) {
    return std::any_of(list.begin(), list.end(), [&](const GitHubIssue& i) { return i.number == number; });
}

void removeNumber(QList<GitHubIssue>& list, qint64 number) {
    list.removeIf([&](const GitHubIssue& i) { return i.number == number; });
}

QString issuePath(qint64 number) {
    return QStringLiteral("/issues/") + QString::number(number);
}

} // namespace

QCoro::Task<GitHubIssue> GitHubService::createIssue(QString owner, QString repo, QString title,
                                                    std::optional<QString> body,
                                                    std::optional<QStringList> labels,
                                                    std::optional<qint64> milestone) {
    QPointer<GitHubService> self(this);
    QJsonObject json{{QStringLiteral("title"), title}};
    if (body)
        json.insert(QStringLiteral("body"), *body);
    if (labels)
        json.insert(QStringLiteral("labels"), QJsonArray::fromStringList(*labels));
    if (milestone)
        json.insert(QStringLiteral("milestone"), *milestone);
    const QString path = QStringLiteral("/issues");
    const QByteArray verb("POST");
    const std::optional<QJsonObject> payload = json;
    std::optional<NetworkError> unanswered;
    QByteArray reply;
    try {
        reply = co_await write(owner, repo, path, verb, payload, 201);
    } catch (const NetworkError& error) {
        if (!error.mayHaveReachedServer())
            throw;
        unanswered = error;
    }
    if (unanswered) {
        if (self)
            noteUncertainCreate(owner, repo, title);
        throw UncertainCreateError(QStringLiteral("issue"), *unanswered);
    }
    const GitHubIssue issue = decodeIssue(reply);
    if (!self)
        co_return issue;
    const QString key = cacheKey(owner, repo);
    QList<GitHubIssue> open = m_issues.value(key);
    if (!containsNumber(open, issue.number)) {
        open.prepend(issue);
        m_issues.insert(key, open);
        emit issuesChanged();
    }
    if (m_closedIssues.contains(key)) {
        removeNumber(m_closedIssues[key], issue.number);
        emit closedIssuesChanged();
    }
    co_return issue;
}

void GitHubService::noteUncertainCreate(const QString& owner, const QString& repo, const QString& title) {
    const QString key = cacheKey(owner, repo);
    UncertainCreate pending{key, title, {}};
    for (const GitHubIssue& issue : m_issues.value(key))
        pending.knownNumbers.insert(issue.number);
    for (const GitHubIssue& issue : m_closedIssues.value(key))
        pending.knownNumbers.insert(issue.number);
    for (const GitHubPR& pull : m_pullRequests.value(key))
        pending.knownNumbers.insert(pull.number);
    m_uncertainCreates.append(pending);
    // The next list must come whole, not as "unchanged" against a list from before the create.
    const QString openIssues = QStringLiteral("/issues?state=open&per_page=50");
    m_etags.remove(rest::repositoryUrl(m_endpoints.api, owner, repo, openIssues).toString());
}

void GitHubService::resolveUncertainCreates(const QString& repoFullName,
                                            const QList<GitHubIssue>& openIssues) {
    // GitHub numbers issues in the order they are made: the new one is numbered above every issue
    // listed before it was sent (clocks, ours or GitHub's, are not needed for that).
    const QList<UncertainCreate> pending = m_uncertainCreates;
    for (const UncertainCreate& create : pending) {
        if (create.repoFullName.compare(repoFullName, Qt::CaseInsensitive) != 0)
            continue;
        m_uncertainCreates.removeOne(create);
        const qint64 highestKnown =
            create.knownNumbers.isEmpty()
                ? 0
                : *std::max_element(create.knownNumbers.begin(), create.knownNumbers.end());
        qint64 found = 0;
        for (const GitHubIssue& issue : openIssues)
            if (issue.title == create.title && issue.number > highestKnown)
                found = found == 0 ? issue.number : std::min(found, issue.number);
        emit uncertainIssueResolved(create.repoFullName, create.title, found);
    }
}

QCoro::Task<GitHubIssue> GitHubService::updateIssue(QString owner, QString repo, qint64 number,
                                                    std::optional<QString> title, std::optional<QString> body,
                                                    std::optional<QStringList> labels,
                                                    std::optional<qint64> milestone, bool clearMilestone) {
    QPointer<GitHubService> self(this);
    QJsonObject json;
    if (title)
        json.insert(QStringLiteral("title"), *title);
    // Sending null would erase the description; an unknown body is left out instead.
    if (body)
        json.insert(QStringLiteral("body"), *body);
    if (labels)
        json.insert(QStringLiteral("labels"), QJsonArray::fromStringList(*labels));
    if (clearMilestone)
        json.insert(QStringLiteral("milestone"), QJsonValue::Null);
    else if (milestone)
        json.insert(QStringLiteral("milestone"), *milestone);
    const QString path = issuePath(number);
    const QByteArray verb("PATCH");
    const std::optional<QJsonObject> payload = json;
    const QByteArray reply = co_await write(owner, repo, path, verb, payload, 200);
    const GitHubIssue issue = decodeIssue(reply);
    if (!self)
        co_return issue;
    const QString key = cacheKey(owner, repo);
    const auto replaceIn = [&](Cache<GitHubIssue>& cache, auto changed) {
        auto it = cache.find(key);
        if (it == cache.end())
            return;
        for (GitHubIssue& entry : *it) {
            if (entry.number == number) {
                entry = issue;
                break;
            }
        }
        emit(this->*changed)();
    };
    replaceIn(m_issues, &GitHubService::issuesChanged);
    replaceIn(m_closedIssues, &GitHubService::closedIssuesChanged);
    bumpIssueStateVersion();
    co_return issue;
}

QCoro::Task<GitHubIssue> GitHubService::closeIssue(QString owner, QString repo, qint64 number) {
    return setIssueState(owner, repo, number, true);
}

QCoro::Task<GitHubIssue> GitHubService::reopenIssue(QString owner, QString repo, qint64 number) {
    return setIssueState(owner, repo, number, false);
}

// Closing moves the issue from the open cache to the front of the closed one; reopening the reverse.
QCoro::Task<GitHubIssue> GitHubService::setIssueState(QString owner, QString repo, qint64 number,
                                                      bool closed) {
    QPointer<GitHubService> self(this);
    const QJsonObject json{
        {QStringLiteral("state"), closed ? QStringLiteral("closed") : QStringLiteral("open")}};
    const QString path = issuePath(number);
    const QByteArray verb("PATCH");
    const std::optional<QJsonObject> payload = json;
    const QByteArray reply = co_await write(owner, repo, path, verb, payload, 200);
    const GitHubIssue issue = decodeIssue(reply);
    if (!self)
        co_return issue;
    const QString key = cacheKey(owner, repo);
    auto& from = closed ? m_issues : m_closedIssues;
    auto& to = closed ? m_closedIssues : m_issues;
    const auto fromChanged = closed ? &GitHubService::issuesChanged : &GitHubService::closedIssuesChanged;
    const auto toChanged = closed ? &GitHubService::closedIssuesChanged : &GitHubService::issuesChanged;
    if (from.contains(key)) {
        removeNumber(from[key], issue.number);
        emit(this->*fromChanged)();
    }
    QList<GitHubIssue> target = to.value(key);
    if (!containsNumber(target, issue.number)) {
        target.prepend(issue);
        to.insert(key, target);
        emit(this->*toChanged)();
    }
    bumpIssueStateVersion();
    co_return issue;
}

} // namespace quorvel
