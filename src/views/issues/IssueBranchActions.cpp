#include "views/issues/IssueBranchActions.h"

#include "git/GitService.h"
#include "model/SessionKey.h"
#include "sessions/LinkResolver.h"
#include "system/DebugLine.h"
#include "views/common/ErrorDescription.h"

#include <cstdio>

namespace quorvel {

QCoro::Task<bool> checkoutUnlessOn(QString branch, QString directory) {
    // A failing query (not a repository yet, a broken HEAD) still tries the checkout.
    const std::optional<QString> current = co_await GitService::currentBranch(directory);
    if (current && current->trimmed() == branch)
        co_return false;
    co_await GitService::checkoutBranch(branch, directory);
    co_return true;
}

QCoro::Task<void> switchToIssueBranch(QString branch, QString directory,
                                      std::function<void(const QString& branch)> onBranchChanged) {
    co_await checkoutUnlessOn(branch, directory);
    if (onBranchChanged)
        onBranchChanged(branch);
}

QCoro::Task<void> switchToIssueBranchLeniently(QString branch, QString directory,
                                               std::function<void(const QString& branch)> onBranchChanged) {
    bool switched = false;
    try {
        switched = co_await checkoutUnlessOn(branch, directory);
    } catch (...) {
        printDebugLine(QStringLiteral("[Inspector] Failed to switch branch: ") +
                       errorDescription(std::current_exception()));
        co_return;
    }
    if (switched && onBranchChanged)
        onBranchChanged(branch);
}

std::optional<QString> selectedSessionKey(const std::optional<QString>& primaryKey,
                                          const QSet<QString>& chosen) {
    if (primaryKey && !primaryKey->isEmpty())
        return primaryKey;
    if (!chosen.isEmpty())
        return *chosen.begin();
    return std::nullopt;
}

QString autoLinkRunKey(const std::optional<QString>& projectPath, const std::optional<QString>& sessionKey,
                       qint64 cachedIssueCount) {
    return projectPath.value_or(QStringLiteral("none")) + QLatin1Char('|') +
           sessionKey.value_or(QStringLiteral("none")) + QLatin1Char('|') + QString::number(cachedIssueCount);
}

std::optional<AgentSession> sessionWithKey(const QList<Project>& projects,
                                           const std::optional<QString>& key) {
    if (!key)
        return std::nullopt;
    for (const Project& project : projects)
        for (const AgentSession& session : project.sessions)
            if (sessionKey(session) == *key)
                return session;
    return std::nullopt;
}

std::optional<IssueWorkLink> autoLinkForBranch(const QString& branch, const QString& repoFullName,
                                               const QList<GitHubIssue>& open,
                                               const QList<GitHubIssue>& closed, bool linkExists,
                                               const std::optional<AgentSession>& session,
                                               const QDateTime& now) {
    const std::optional<qint64> number = LinkResolver::issueNumberFromBranch(branch);
    if (!number || linkExists)
        return std::nullopt;
    const GitHubIssue* issue = nullptr;
    for (const QList<GitHubIssue>* list : {&open, &closed}) {
        for (const GitHubIssue& candidate : *list)
            if (candidate.number == *number) {
                issue = &candidate;
                break;
            }
        if (issue)
            break;
    }
    if (!issue)
        return std::nullopt;
    IssueWorkLink link;
    link.repoFullName = repoFullName;
    link.issueNumber = *number;
    link.branchName = branch;
    if (session)
        link.sessionID = session->id;
    link.createdAt = now;
    link.isSessionConfirmed = session.has_value();
    link.issueTitle = issue->title;
    return link;
}

} // namespace quorvel
