// Pull-request creation of GitHubService.
#include "github/GitHubError.h"
#include "github/GitHubRest.h"
#include "github/GitHubService.h"

namespace quorvel {

QCoro::Task<GitHubPR> GitHubService::createPullRequest(QString owner, QString repo, QString title,
                                                       QString body, QString head, QString base) {
    QPointer<GitHubService> self(this);
    const QString token = requireToken();
    const QJsonObject json{{QStringLiteral("title"), title},
                           {QStringLiteral("body"), body},
                           {QStringLiteral("head"), head},
                           {QStringLiteral("base"), base}};
    const QString path = QStringLiteral("/pulls");
    const QByteArray verb("POST");
    const std::optional<QJsonObject> payload = json;
    const HttpReply reply = co_await sendWrite(owner, repo, path, verb, payload, token);
    if (reply.status != 201) {
        if (const std::optional<QString> message = rest::apiErrorMessage(reply.body))
            throw GitHubError::apiValidationError(reply.status, *message);
        throw GitHubError::httpError(reply.status);
    }
    const QJsonDocument document = rest::parseJson(reply.body);
    if (!document.isObject())
        throw DecodingError(QStringLiteral("expected a JSON object"));
    QString error;
    const std::optional<GitHubPR> pr = GitHubPR::fromJson(document.object(), &error);
    if (!pr)
        throw DecodingError(error);
    if (!self)
        co_return *pr;
    const QString key = cacheKey(owner, repo);
    QList<GitHubPR> list = m_pullRequests.value(key);
    if (std::none_of(list.begin(), list.end(), [&](const GitHubPR& p) { return p.number == pr->number; })) {
        list.prepend(*pr);
        m_pullRequests.insert(key, list);
        emit pullRequestsChanged();
    }
    co_return *pr;
}

} // namespace quorvel
