#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// Work on one GitHub issue was started: on which branch, in which agent session, and whether the
// session monitor has seen that session yet. Stored as JSON by the board.
struct IssueWorkLink {
    QString repoFullName;
    qint64 issueNumber = 0;
    std::optional<QString> branchName;
    std::optional<QString> sessionID; // the session key, once known
    QDateTime createdAt;
    bool isSessionConfirmed = false;
    std::optional<QString> issueTitle;

    static std::optional<IssueWorkLink> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;

    bool operator==(const IssueWorkLink&) const = default;
};

} // namespace quorvel
