#include "github/GitHubRepository.h"

#include "model/RecordFields.h"

namespace quorvel {

std::optional<GitHubRepository> GitHubRepository::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    GitHubRepository repo;
    repo.id = f.integer(QStringLiteral("id"));
    repo.name = f.string(QStringLiteral("name"));
    repo.fullName = f.string(QStringLiteral("full_name"));
    repo.htmlUrl = f.string(QStringLiteral("html_url"));
    repo.defaultBranch = f.string(QStringLiteral("default_branch"));
    return f.result(repo, error);
}

QJsonObject GitHubRepository::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("full_name"), fullName},
            {QStringLiteral("html_url"), htmlUrl},
            {QStringLiteral("default_branch"), defaultBranch}};
}

} // namespace quorvel
