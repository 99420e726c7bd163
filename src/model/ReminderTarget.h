#pragma once

#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace quorvel {

// What a reminder is about: a session or an issue.
struct ReminderTarget {
    struct Session {
        QString id; // the session identifier
        QString title;
        QString projectName;
        std::optional<QString> branch;
        QString projectPath;

        bool operator==(const Session&) const = default;
    };

    struct Issue {
        QString repoFullName; // "owner/name"
        qint64 number = 0;
        QString title;

        bool operator==(const Issue&) const = default;
    };

    std::variant<Session, Issue> target;

    bool operator==(const ReminderTarget&) const = default;

    const Session* session() const { return std::get_if<Session>(&target); }
    const Issue* issue() const { return std::get_if<Issue>(&target); }

    // "session-" and the session identifier, or "issue-", the repository, "-" and the number.
    QString id() const;
    QString title() const;
    // The line under the title: the project (and " · " and the branch when there is one), or the
    // repository, " #" and the number.
    QString subtitle() const;
    // The text values a reminder notification carries, to find its target again when acted on.
    QMap<QString, QString> notificationUserInfo() const;
};

} // namespace quorvel
