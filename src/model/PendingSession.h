#pragma once

#include "model/Provider.h"

#include <QDateTime>
#include <QString>

namespace quorvel {

// A session launched in an embedded terminal that the monitor has not found on disk yet.
// Identified by `id`, the launch key; for Claude the launch key becomes the session identifier.
struct PendingSession {
    QString id;
    QString projectPath;
    QString displayName;
    QDateTime createdAt;
    Provider provider = Provider::claude;

    bool operator==(const PendingSession&) const = default;

    // A fresh launch key: a random UUID in its upper-case 36-character form.
    static QString newLaunchKey();
    // The label of a plain new session.
    static QString newSessionDisplayName();
    // The label of a session started for an issue: "#", the number, a blank and the title.
    static QString issueDisplayName(qint64 issueNumber, const QString& issueTitle);
};

} // namespace quorvel
