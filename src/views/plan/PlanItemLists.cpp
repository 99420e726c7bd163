#include "views/plan/PlanItemLists.h"

#include "views/common/TextMatch.h"
#include "views/plan/PlanDays.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvel {

QList<PlanItem> activePlanItems(const QList<PlanItem>& items) {
    QList<PlanItem> result;
    for (const PlanItem& item : items)
        if (item.status == PlanItemStatus::inProgress)
            result.append(item);
    for (const PlanItem& item : items)
        if (item.status == PlanItemStatus::focused)
            result.append(item);
    return result;
}

QList<PlanItem> achievedPlanItems(const QList<PlanItem>& items) {
    QList<PlanItem> result;
    for (const PlanItem& item : items)
        if (item.status == PlanItemStatus::achieved)
            result.append(item);
    std::stable_sort(result.begin(), result.end(), [](const PlanItem& a, const PlanItem& b) {
        if (!b.achievedAt)
            return a.achievedAt.has_value();
        if (!a.achievedAt)
            return false;
        return *a.achievedAt > *b.achievedAt;
    });
    return result;
}

QList<PlanItem> filterPlanItems(const QList<PlanItem>& items, const QString& query) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return items;
    const QString folded = foldForMatch(trimmed);
    QList<PlanItem> result;
    for (const PlanItem& item : items) {
        if (containsFolded(item.issueTitle, folded) ||
            containsFolded(QLatin1Char('#') + QString::number(item.issueNumber), folded))
            result.append(item);
    }
    return result;
}

PlanItem makePlanItem(const GitHubIssue& issue, const QString& repoFullName, const QDateTime& now,
                      PlanItemStatus status) {
    PlanItem item;
    item.id = QUuid::createUuid();
    item.issueNumber = issue.number;
    item.repoFullName = repoFullName;
    item.issueTitle = issue.title;
    for (const GitHubIssue::Label& label : issue.labels)
        item.issueLabels.append(PlanItem::LabelSnapshot::fromLabel(label));
    item.status = status;
    item.addedAt = now;
    if (status == PlanItemStatus::achieved)
        item.achievedAt = now;
    return item;
}

std::optional<QList<PlanItem>> movePlanItem(const QList<PlanItem>& items, const QUuid& id, int step) {
    if (step == 0)
        return std::nullopt;
    const auto at =
        std::find_if(items.begin(), items.end(), [&](const PlanItem& item) { return item.id == id; });
    if (at == items.end() || at->status == PlanItemStatus::achieved)
        return std::nullopt;
    // Positions in stored order of the items shown in the same status group.
    QList<qsizetype> group;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).status == at->status)
            group.append(i);
    const qsizetype index = group.indexOf(at - items.begin());
    const qsizetype target = index + (step < 0 ? -1 : 1);
    if (target < 0 || target >= group.size())
        return std::nullopt;
    QList<PlanItem> moved = items;
    moved.swapItemsAt(group.at(index), group.at(target));
    return moved;
}

std::optional<QList<PlanItem>> linkSessionsToPlanItems(
    const QList<PlanItem>& items, const QList<AgentSession>& sessions, const QList<QString>& titles,
    const std::function<std::optional<QString>(const QString& projectPath)>& repoFullName) {
    static const QRegularExpression mention(QStringLiteral("#(\\d+)"));
    QList<PlanItem> result = items;
    bool changed = false;
    for (qsizetype i = 0; i < sessions.size() && i < titles.size(); ++i) {
        const AgentSession& session = sessions.at(i);
        const QString& text = titles.at(i);
        auto matches = mention.globalMatch(text);
        if (!matches.hasNext())
            continue;
        const std::optional<QString> repo = repoFullName(session.projectPath);
        const auto sameRepo = [&repo](const PlanItem& item) {
            return repo && item.repoFullName.compare(*repo, Qt::CaseInsensitive) == 0;
        };
        // A link made while the session's repository was unknown, to an issue of another one.
        if (repo) {
            for (PlanItem& item : result) {
                if (!sameRepo(item) && item.linkedSessionIDs.remove(session.id))
                    changed = true;
            }
        }
        while (matches.hasNext()) {
            bool ok = false;
            const qint64 number = matches.next().captured(1).toLongLong(&ok);
            if (!ok || number < 1 || !repo)
                continue;
            for (PlanItem& item : result) {
                if (item.issueNumber != number || !sameRepo(item))
                    continue;
                if (!item.linkedSessionIDs.contains(session.id)) {
                    item.linkedSessionIDs.insert(session.id);
                    changed = true;
                }
                if (item.status == PlanItemStatus::focused) {
                    item.status = PlanItemStatus::inProgress;
                    changed = true;
                }
            }
        }
    }
    if (!changed)
        return std::nullopt;
    return result;
}

namespace {
bool listsIssue(const QHash<QString, QList<GitHubIssue>>& lists, const QString& repo, qint64 number) {
    const auto list = lists.constFind(repo);
    return list != lists.constEnd() &&
           std::any_of(list->cbegin(), list->cend(),
                       [&](const GitHubIssue& issue) { return issue.number == number; });
}
} // namespace

std::optional<QList<PlanItem>> reopenPlanItems(const QList<PlanItem>& items,
                                               const QHash<QString, QList<GitHubIssue>>& openIssues,
                                               const QHash<QString, QList<GitHubIssue>>& closedIssues) {
    std::optional<QList<PlanItem>> result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PlanItem& item = items.at(i);
        // An open list that still carries an issue the closed list names is older than the close.
        if (item.status != PlanItemStatus::achieved ||
            !listsIssue(openIssues, item.repoFullName, item.issueNumber) ||
            listsIssue(closedIssues, item.repoFullName, item.issueNumber))
            continue;
        if (!result)
            result = items;
        PlanItem& reopened = (*result)[i];
        reopened.status = PlanItemStatus::focused;
        reopened.achievedAt.reset();
    }
    return result;
}

std::optional<QList<PlanItem>> reconcilePlanItems(const QList<PlanItem>& items,
                                                  const QHash<QString, QList<GitHubIssue>>& closedIssues,
                                                  const QDateTime& now, const QTimeZone& zone) {
    // Issue key → (repository, issue); for a key given twice the later entry wins.
    QHash<QString, std::pair<QString, GitHubIssue>> closed;
    QStringList order;
    for (auto it = closedIssues.constBegin(); it != closedIssues.constEnd(); ++it) {
        for (const GitHubIssue& issue : it.value()) {
            const QString key = planIssueKey(it.key(), issue.number);
            if (!closed.contains(key))
                order.append(key);
            closed.insert(key, {it.key(), issue});
        }
    }
    QList<PlanItem> result = items;
    bool changed = false;
    for (PlanItem& item : result) {
        if (item.status != PlanItemStatus::achieved && closed.contains(item.issueKey())) {
            item.status = PlanItemStatus::achieved;
            item.achievedAt = now;
            changed = true;
        }
    }
    const qsizetype before = result.size();
    result.removeIf([&](const PlanItem& item) {
        if (item.status != PlanItemStatus::achieved || !item.linkedSessionIDs.isEmpty())
            return false;
        const auto entry = closed.constFind(item.issueKey());
        if (entry == closed.constEnd())
            return false;
        const auto& closedAt = entry->second.closedAt;
        return !closedAt || !isSamePlanDay(*closedAt, now, zone);
    });
    if (result.size() != before)
        changed = true;
    QSet<QString> planned;
    for (const PlanItem& item : std::as_const(result))
        planned.insert(item.issueKey());
    for (const QString& key : std::as_const(order)) {
        if (planned.contains(key))
            continue;
        const auto& [repo, issue] = closed.value(key);
        if (!issue.closedAt || !isSamePlanDay(*issue.closedAt, now, zone))
            continue;
        result.append(makePlanItem(issue, repo, now, PlanItemStatus::achieved));
        planned.insert(key);
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return result;
}

std::optional<std::pair<QString, QString>> splitRepoFullName(const QString& repoFullName) {
    const QStringList parts = repoFullName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    return std::pair{parts.at(0), parts.at(1)};
}

} // namespace quorvel
