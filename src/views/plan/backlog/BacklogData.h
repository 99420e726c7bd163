#pragma once

#include "model/DailyPlan.h"
#include "model/GitHubIssue.h"
#include "model/MonitoredRepo.h"
#include "model/PlanDragItem.h"
#include "model/PlanItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One backlog row: an open issue of a linked repository that is not in today's plan.
struct BacklogEntry {
    GitHubIssue issue;
    QString repoFullName; // the issue cache's key
    QString projectName;  // backlogProjectDisplayName of the key

    // Both filters: the selected repository (exact), and the trimmed, folded query found in the
    // title or in "#<number>".
    bool matches(const std::optional<QString>& selectedRepo, const QString& foldedQuery) const;
};

// One repository pill: its label and how many backlog entries it has (over the whole backlog).
struct BacklogPillEntry {
    QString repoFullName;
    QString displayName;
    int issueCount = 0;

    bool operator==(const BacklogPillEntry&) const = default;
};

// The backlog before the filters: every entry, newest first, and the pills.
struct BacklogEntries {
    QList<BacklogEntry> entries;
    QList<BacklogPillEntry> pills;
};

// The backlog as the section shows it.
struct BacklogData {
    QList<BacklogEntry> allEntries;
    QList<BacklogEntry> filteredEntries;
    QList<qint64> identifiers; // GitHubIssue.id of the filtered entries, in order
    QList<BacklogPillEntry> pillEntries;
};

// A repository's label in the backlog: the linked repository's name upper-cased; else the second
// of exactly two "/"-separated pieces upper-cased; else the name unchanged.
QString backlogProjectDisplayName(const QString& repoFullName, const QList<MonitoredRepo>& linkedRepos);

// Open issues not planned today (whatever the item's status) and not pull requests, newest first
// (equal dates keep the order gathered: repositories by name, then the cached order), and one pill
// per repository that has any, ordered by full name (code-point order).
BacklogEntries gatherBacklog(const QList<PlanItem>& todayItems,
                             const QHash<QString, QList<GitHubIssue>>& issues,
                             const QList<MonitoredRepo>& linkedRepos);
// The entries that pass both filters, with their identifiers.
BacklogData filterBacklog(const BacklogEntries& gathered, const std::optional<QString>& selectedRepo,
                          const QString& query);
BacklogData deriveBacklog(const QList<PlanItem>& todayItems, const QHash<QString, QList<GitHubIssue>>& issues,
                          const QList<MonitoredRepo>& linkedRepos, const std::optional<QString>& selectedRepo,
                          const QString& query);

// A selected repository that no pill names any more falls back to all repositories.
std::optional<QString> keptRepoSelection(const std::optional<QString>& selectedRepo,
                                         const QList<BacklogPillEntry>& pills);

// Plan cards dropped on the backlog leave today's plan, whatever their status; backlog rows are
// ignored. `accepted` whenever anything was dropped; `remainingItems` only when an item went.
struct BacklogDropResult {
    bool accepted = false;
    std::optional<QList<PlanItem>> remainingItems;
};
BacklogDropResult takeBackDroppedItems(const QList<PlanItem>& todayItems, const QList<PlanDragItem>& drops);

} // namespace quorvel
