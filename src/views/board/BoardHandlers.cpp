#include "views/board/BoardHandlers.h"

namespace quorvel {

QHash<QString, QString> issueTitlesBySession(const IssueWorkLinkStore::LinkMap& links) {
    QHash<QString, QString> titles;
    for (const IssueWorkLink& link : links)
        if (link.sessionID && link.issueTitle)
            titles.insert(*link.sessionID, QLatin1Char('#') + QString::number(link.issueNumber) +
                                               QLatin1Char(' ') + *link.issueTitle);
    return titles;
}

QSet<QString> closedIssueKeys(const QHash<QString, QList<GitHubIssue>>& closedIssues) {
    QSet<QString> keys;
    for (auto it = closedIssues.cbegin(); it != closedIssues.cend(); ++it)
        for (const GitHubIssue& issue : it.value())
            keys.insert(it.key() + QLatin1Char('#') + QString::number(issue.number));
    return keys;
}

} // namespace quorvel
