#include "views/plan/PlanDays.h"

#include "model/StoredValues.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quorvel {

QString planDateKey(const QDateTime& instant, const QTimeZone& zone) {
    return instant.toTimeZone(zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool isSamePlanDay(const QDateTime& when, const QDateTime& now, const QTimeZone& zone) {
    return when.isValid() && planDateKey(when, zone) == planDateKey(now, zone);
}

std::optional<PlanMap> decodePlans(const QVariant& stored) {
    const auto object = storedJsonObject(stored);
    if (!object)
        return std::nullopt;
    PlanMap plans;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        auto plan = DailyPlan::fromJson(it.value().toObject());
        if (!plan)
            return std::nullopt;
        plans.insert(it.key(), *plan);
    }
    return plans;
}

QVariant encodePlans(const PlanMap& plans) {
    QJsonObject object;
    for (auto it = plans.constBegin(); it != plans.constEnd(); ++it)
        object.insert(it.key(), it.value().toJson());
    return object.toVariantMap();
}

bool prunePlans(PlanMap& plans, const QDateTime& now, const QTimeZone& zone) {
    const QDateTime local = now.toTimeZone(zone);
    const QDateTime cutoff = local.addDays(-30);
    if (!cutoff.isValid())
        return false;
    const QString cutoffKey = planDateKey(cutoff, zone);
    bool removed = false;
    for (auto it = plans.begin(); it != plans.end();) {
        if (it.key() < cutoffKey) {
            it = plans.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

bool carryOverItems(PlanMap& plans, const QString& todayKey, const QSet<QString>& closedIssueKeys,
                    const QDateTime& now) {
    // The map is sorted by key: the last key before today's is the most recent earlier day.
    auto it = plans.lowerBound(todayKey);
    if (it == plans.begin())
        return false;
    --it;
    DailyPlan& earlier = it.value();
    if (!closedIssueKeys.isEmpty()) {
        for (PlanItem& item : earlier.items) {
            if (item.status != PlanItemStatus::achieved && closedIssueKeys.contains(item.issueKey())) {
                item.status = PlanItemStatus::achieved;
                item.achievedAt = now;
            }
        }
    }
    QList<PlanItem> carried;
    for (const PlanItem& item : std::as_const(earlier.items)) {
        if (item.status == PlanItemStatus::achieved)
            continue;
        PlanItem copy = item;
        copy.linkedSessionIDs.clear();
        carried.append(copy);
    }
    if (carried.isEmpty())
        return false;
    plans.insert(todayKey, DailyPlan{todayKey, carried});
    return true;
}

} // namespace quorvel
