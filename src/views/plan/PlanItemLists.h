#pragma once

#include "model/AgentSession.h"
#include "model/GitHubIssue.h"
#include "model/PlanItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quorvel {

// Today's unfinished items as shown: in progress before focused, then in stored order (which is
// the order they were added in, until the user moves one).
QList<PlanItem> activePlanItems(const QList<PlanItem>& items);
// Today's achieved items, latest achieved first; items without an achieved time last.
QList<PlanItem> achievedPlanItems(const QList<PlanItem>& items);
// The items whose title, or "#" and number, contain the trimmed query (case and accents folded).
QList<PlanItem> filterPlanItems(const QList<PlanItem>& items, const QString& query);

// A new focused item for the issue, added now.
PlanItem makePlanItem(const GitHubIssue& issue, const QString& repoFullName, const QDateTime& now,
                      PlanItemStatus status = PlanItemStatus::focused);

// Moves the unfinished item one place up (-1) or down (+1) in today's focus list as it is shown:
// it swaps places in the stored list with its shown neighbour of the same status. None when it
// cannot move (absent, achieved, first of its status up, last of its status down).
std::optional<QList<PlanItem>> movePlanItem(const QList<PlanItem>& items, const QUuid& id, int step);

// Links sessions that mention "#n" in their title to today's items of issue n of the session's
// repository; focused items become in progress. A session whose project has no known repository
// links to nothing (the same number names another issue in every repository), and a link an item
// holds to a session of another repository is dropped. None when nothing changed.
std::optional<QList<PlanItem>> linkSessionsToPlanItems(
    const QList<PlanItem>& items, const QList<AgentSession>& sessions,
    const QList<QString>& titles, // one per session
    const std::function<std::optional<QString>(const QString& projectPath)>& repoFullName);

// Brings today's items in step with the recently closed issues (keyed by repository full name):
// closed work becomes achieved, stale achieved items go, issues closed today join as achieved.
// None when nothing changed.
// Achieved items whose issue is among the open issues of its repository and not among its closed
// ones become focused again (the issue was reopened); none when nothing changes. A close made here
// leaves the open list at once, and a list older than a write is never applied, so an item just
// closed is not reopened by a list fetched before.
std::optional<QList<PlanItem>> reopenPlanItems(const QList<PlanItem>& items,
                                               const QHash<QString, QList<GitHubIssue>>& openIssues,
                                               const QHash<QString, QList<GitHubIssue>>& closedIssues);

std::optional<QList<PlanItem>> reconcilePlanItems(const QList<PlanItem>& items,
                                                  const QHash<QString, QList<GitHubIssue>>& closedIssues,
                                                  const QDateTime& now,
                                                  const QTimeZone& zone = QTimeZone::systemTimeZone());

// "owner/name" split at "/" with empty pieces dropped: owner and name, or none unless exactly two.
std::optional<std::pair<QString, QString>> splitRepoFullName(const QString& repoFullName);

} // namespace quorvel
