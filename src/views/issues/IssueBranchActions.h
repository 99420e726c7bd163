#pragma once

#include "model/AgentSession.h"
#include "model/GitHubIssue.h"
#include "model/IssueWorkLink.h"
#include "model/Project.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorvel {

// Puts the working copy at `directory` on `branch` unless it is on it already. True when a
// checkout ran; the checkout's failure (a local change in the way, no such branch) is thrown.
// The name never reaches git as an option, whatever a link or git itself handed us.
QCoro::Task<bool> checkoutUnlessOn(QString branch, QString directory);

// The row's "Switch to Branch": switches, then tells the coordinator (`onBranchChanged`) also
// when nothing had to move. Throws the checkout's failure for the pane's alert, without a notice.
QCoro::Task<void> switchToIssueBranch(QString branch, QString directory,
                                      std::function<void(const QString& branch)> onBranchChanged);

// The first step of "Go to Session": like the switch, but a failure is only written to standard
// output and a branch already checked out sends no notice. Never throws.
QCoro::Task<void> switchToIssueBranchLeniently(QString branch, QString directory,
                                               std::function<void(const QString& branch)> onBranchChanged);

// ---- automatic link of the current branch ----

// The selected session's key: the primary key, else one of the chosen keys; none when both are empty.
std::optional<QString> selectedSessionKey(const std::optional<QString>& primaryKey,
                                          const QSet<QString>& chosen);
// A new run starts whenever this changes: the project, the selected session and the number of
// cached issues ("none" for what is missing).
QString autoLinkRunKey(const std::optional<QString>& projectPath, const std::optional<QString>& sessionKey,
                       qint64 cachedIssueCount);
// The first session of the monitor's projects with that key.
std::optional<AgentSession> sessionWithKey(const QList<Project>& projects, const std::optional<QString>& key);

// The link to store for the branch the working copy is on: none when the branch names no issue,
// the issue is not cached (open first, then closed), or a link exists already.
std::optional<IssueWorkLink> autoLinkForBranch(const QString& branch, const QString& repoFullName,
                                               const QList<GitHubIssue>& open,
                                               const QList<GitHubIssue>& closed, bool linkExists,
                                               const std::optional<AgentSession>& session,
                                               const QDateTime& now);

} // namespace quorvel
