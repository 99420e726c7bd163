#include "views/plan/backlog/BacklogData.h"

#include "views/common/TextMatch.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

QStringList nonEmptyPieces(const QString& fullName) {
    return fullName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

bool BacklogEntry::matches(const std::optional<QString>& selectedRepo, const QString& foldedQuery) const {
    if (selectedRepo && *selectedRepo != repoFullName)
        return false;
    if (foldedQuery.isEmpty())
        return true;
    return containsFolded(issue.title, foldedQuery) ||
           (QLatin1Char('#') + QString::number(issue.number)).contains(foldedQuery);
}

QString backlogProjectDisplayName(const QString& repoFullName, const QList<MonitoredRepo>& linkedRepos) {
    for (const MonitoredRepo& repo : linkedRepos)
        if (repo.fullName() == repoFullName)
            return repo.name.toUpper();
    const QStringList pieces = nonEmptyPieces(repoFullName);
    if (pieces.size() == 2)
        return pieces.at(1).toUpper();
    return repoFullName;
}

BacklogEntries gatherBacklog(const QList<PlanItem>& todayItems,
                             const QHash<QString, QList<GitHubIssue>>& issues,
                             const QList<MonitoredRepo>& linkedRepos) {
    QSet<QString> planned;
    planned.reserve(todayItems.size());
    for (const PlanItem& item : todayItems)
        planned.insert(item.issueKey());

    // The cache is a hash: visit repositories in name order so equal dates keep one order.
    QStringList keys = issues.keys();
    std::sort(keys.begin(), keys.end());

    // Sorted as small keys, then copied once: issues are heavy to move around.
    struct Gathered {
        qint64 created;
        const GitHubIssue* issue;
        qsizetype repo;
    };
    std::vector<Gathered> gathered;
    QStringList labels;
    QHash<QString, int> counts;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString& key = keys.at(k);
        const auto it = issues.constFind(key);
        labels.append(backlogProjectDisplayName(key, linkedRepos));
        for (const GitHubIssue& issue : *it) {
            if (issue.pullRequest)
                continue;
            if (!planned.isEmpty() && planned.contains(planIssueKey(key, issue.number)))
                continue;
            gathered.push_back({issue.createdAt.toMSecsSinceEpoch(), &issue, k});
            ++counts[key];
        }
    }
    std::stable_sort(gathered.begin(), gathered.end(),
                     [](const Gathered& a, const Gathered& b) { return a.created > b.created; });
    BacklogEntries result;
    result.entries.reserve(qsizetype(gathered.size()));
    for (const Gathered& g : gathered)
        result.entries.append(BacklogEntry{*g.issue, keys.at(g.repo), labels.at(g.repo)});

    QStringList repos = counts.keys();
    std::sort(repos.begin(), repos.end()); // QString's operator< compares code points
    for (const QString& repo : std::as_const(repos))
        result.pills.append(
            BacklogPillEntry{repo, backlogProjectDisplayName(repo, linkedRepos), counts.value(repo)});
    return result;
}

BacklogData filterBacklog(const BacklogEntries& gathered, const std::optional<QString>& selectedRepo,
                          const QString& query) {
    BacklogData data;
    data.allEntries = gathered.entries;
    data.pillEntries = gathered.pills;
    const QString folded = foldForMatch(query);
    if (!selectedRepo && folded.isEmpty()) {
        // Nothing to filter: the same entries, shared.
        data.filteredEntries = gathered.entries;
        data.identifiers.reserve(gathered.entries.size());
        for (const BacklogEntry& entry : gathered.entries)
            data.identifiers.append(entry.issue.id);
        return data;
    }
    for (const BacklogEntry& entry : gathered.entries) {
        if (!entry.matches(selectedRepo, folded))
            continue;
        data.filteredEntries.append(entry);
        data.identifiers.append(entry.issue.id);
    }
    return data;
}

BacklogData deriveBacklog(const QList<PlanItem>& todayItems, const QHash<QString, QList<GitHubIssue>>& issues,
                          const QList<MonitoredRepo>& linkedRepos, const std::optional<QString>& selectedRepo,
                          const QString& query) {
    return filterBacklog(gatherBacklog(todayItems, issues, linkedRepos), selectedRepo, query);
}

std::optional<QString> keptRepoSelection(const std::optional<QString>& selectedRepo,
                                         const QList<BacklogPillEntry>& pills) {
    if (!selectedRepo)
        return std::nullopt;
    for (const BacklogPillEntry& pill : pills)
        if (pill.repoFullName == *selectedRepo)
            return selectedRepo;
    return std::nullopt;
}

BacklogDropResult takeBackDroppedItems(const QList<PlanItem>& todayItems, const QList<PlanDragItem>& drops) {
    BacklogDropResult result;
    result.accepted = !drops.isEmpty();
    QList<PlanItem> remaining = todayItems;
    bool removed = false;
    for (const PlanDragItem& drop : drops) {
        if (drop.source != PlanDragItem::Source::active)
            continue;
        const auto before = remaining.size();
        remaining.removeIf([&](const PlanItem& item) {
            return item.id.toString(QUuid::WithoutBraces).toUpper() == drop.itemID;
        });
        removed = removed || remaining.size() != before;
    }
    if (removed)
        result.remainingItems = remaining;
    return result;
}

} // namespace quorvel
