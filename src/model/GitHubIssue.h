#pragma once

#include "model/RecordFields.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One entry of a repository's issue list as GitHub's REST interface returns it. GitHub lists
// pull requests among the issues: those carry `pullRequest`.
struct GitHubIssue {
    struct Label {
        std::optional<qint64> id;
        QString name;
        QString color;

        static std::optional<Label> fromJson(const QJsonObject& object, QString* error = nullptr);
        QJsonObject toJson() const;
        bool operator==(const Label&) const = default;
    };

    struct Milestone {
        qint64 id = 0;
        qint64 number = 0;
        QString title;

        static std::optional<Milestone> fromJson(const QJsonObject& object, QString* error = nullptr);
        QJsonObject toJson() const;
        bool operator==(const Milestone&) const = default;
    };

    struct User {
        QString login;

        static std::optional<User> fromJson(const QJsonObject& object, QString* error = nullptr);
        QJsonObject toJson() const;
    };

    struct PullRequestRef {
        QString url;

        static std::optional<PullRequestRef> fromJson(const QJsonObject& object, QString* error = nullptr);
        QJsonObject toJson() const;
    };

    qint64 id = 0;
    QString nodeId;
    qint64 number = 0;
    QString title;
    std::optional<QString> body;
    QString state;
    QDateTime createdAt;
    std::optional<QDateTime> closedAt;
    QList<Label> labels;
    std::optional<Milestone> milestone;
    std::optional<User> assignee;
    QString htmlUrl;
    std::optional<PullRequestRef> pullRequest;

    static std::optional<GitHubIssue> fromJson(const QJsonObject& object,
                                               const GitHubDateCoding& dates = GitHubDateCoding::iso8601(),
                                               QString* error = nullptr);
    QJsonObject toJson(const GitHubDateCoding& dates = GitHubDateCoding::iso8601()) const;
    // A whole list reply: one entry that fails makes the whole list fail.
    static std::optional<QList<GitHubIssue>>
    listFromJson(const QJsonArray& array, const GitHubDateCoding& dates = GitHubDateCoding::iso8601(),
                 QString* error = nullptr);
};

size_t qHash(const GitHubIssue::Label& label, size_t seed = 0) noexcept;
size_t qHash(const GitHubIssue::Milestone& milestone, size_t seed = 0) noexcept;

} // namespace quorvel
