// Commit lookup and the linked-branch mutation of GitHubService.
#include "github/GitHubError.h"
#include "github/GitHubRest.h"
#include "github/GitHubService.h"

#include <QJsonArray>

namespace quorvel {

const QString& GitHubService::createLinkedBranchMutation() {
    static const QString document = QStringLiteral("mutation($input: CreateLinkedBranchInput!) {\n"
                                                   "  createLinkedBranch(input: $input) {\n"
                                                   "    linkedBranch {\n"
                                                   "      ref { name }\n"
                                                   "    }\n"
                                                   "  }\n"
                                                   "}");
    return document;
}

QCoro::Task<QString> GitHubService::fetchCommitSHA(QString owner, QString repo, QString ref) {
    QPointer<GitHubService> self(this);
    const QString token = requireToken();
    const std::optional<QString> encodedRef = rest::encodedRefPath(ref);
    if (!encodedRef)
        throw InvalidAddressError(QStringLiteral("\"%1\" is not a valid git reference.").arg(ref));
    const QUrl url =
        rest::repositoryUrl(m_endpoints.api, owner, repo, QStringLiteral("/commits/") + *encodedRef);
    // This reply's rate-limit header is not read.
    const QNetworkRequest request = rest::request(url, token, false);
    const QByteArray verb("GET");
    const QByteArray noBody;
    const HttpReply reply = co_await sendHttpRequest(request, verb, noBody);
    if (self)
        noteRefusedToken(reply, token);
    if (reply.status != 200)
        throw GitHubError::httpError(reply.status);
    const QJsonDocument document = rest::parseJson(reply.body);
    const QJsonValue sha = document.object().value(QStringLiteral("sha"));
    if (!document.isObject() || !sha.isString())
        throw GitHubError::parseError(QStringLiteral("Could not parse commit SHA"));
    co_return sha.toString();
}

QCoro::Task<QString> GitHubService::createLinkedBranch(QString issueId, QString name, QString oid) {
    QPointer<GitHubService> self(this);
    const QString token = requireToken();
    const QJsonObject body{
        {QStringLiteral("query"), createLinkedBranchMutation()},
        {QStringLiteral("variables"),
         QJsonObject{{QStringLiteral("input"), QJsonObject{{QStringLiteral("issueId"), issueId},
                                                           {QStringLiteral("oid"), oid},
                                                           {QStringLiteral("name"), name}}}}}};
    QNetworkRequest request(joinedUrl(m_endpoints.api, QStringLiteral("/graphql")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // GitHub refuses requests without a User-Agent.
    request.setRawHeader("User-Agent", "Quorvel");
    const QByteArray verb("POST");
    const QByteArray payload = rest::jsonBody(body);
    const HttpReply reply = co_await sendHttpRequest(request, verb, payload);
    if (self)
        noteRefusedToken(reply, token);
    if (reply.status < 200 || reply.status > 299)
        throw GitHubError::httpError(reply.status);
    const QJsonDocument document = rest::parseJson(reply.body);
    QJsonValue node = document.object();
    for (const char* key : {"data", "createLinkedBranch", "linkedBranch", "ref"}) {
        node = node.isObject() ? node.toObject().value(QLatin1String(key)) : QJsonValue();
    }
    const QJsonValue branch = node.isObject() ? node.toObject().value(QStringLiteral("name")) : QJsonValue();
    if (document.isObject() && branch.isString())
        co_return branch.toString();
    const QJsonValue errors = document.object().value(QStringLiteral("errors"));
    if (document.isObject() && rest::isArrayOfObjects(errors) && !errors.toArray().isEmpty()) {
        const QJsonValue message = errors.toArray().first().toObject().value(QStringLiteral("message"));
        if (message.isString())
            throw GitHubError::graphqlError(message.toString());
    }
    throw GitHubError::graphqlError(QStringLiteral("createLinkedBranch returned no branch ref"));
}

} // namespace quorvel
