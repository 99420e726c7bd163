#pragma once

#include "app/IssueWorkLinkStore.h"
#include "model/GitHubIssue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace quorvel {

// The issue titles the board publishes for session titles: for every work link that names both a
// session and an issue title, the session key → "#<number> <title>".
QHash<QString, QString> issueTitlesBySession(const IssueWorkLinkStore::LinkMap& links);

// "owner/name#number" of every closed issue, for the plan's day-change check.
QSet<QString> closedIssueKeys(const QHash<QString, QList<GitHubIssue>>& closedIssues);

} // namespace quorvel
