#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// A GitHub repository as the REST interface describes it.
struct GitHubRepository {
    qint64 id = 0;
    QString name;
    QString fullName;
    QString htmlUrl;
    QString defaultBranch;

    bool operator==(const GitHubRepository&) const = default;

    // All five keys ("id", "name", "full_name", "html_url", "default_branch") are required.
    static std::optional<GitHubRepository> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;
};

} // namespace quorvel
