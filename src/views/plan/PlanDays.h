#pragma once

#include "model/DailyPlan.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QVariant>

#include <optional>

namespace quorvel {

// Every stored day's plan, keyed by its date key.
using PlanMap = QMap<QString, DailyPlan>;

// The plan's day: the local calendar date of the instant, "yyyy-MM-dd". Keys of this form sort
// as text in date order. The same day decides "closed today" in the reconciliation, so the two
// never disagree.
QString planDateKey(const QDateTime& instant, const QTimeZone& zone = QTimeZone::systemTimeZone());
// Whether `when` falls on the same local calendar day as `now`.
bool isSamePlanDay(const QDateTime& when, const QDateTime& now,
                   const QTimeZone& zone = QTimeZone::systemTimeZone());

// The stored value "dailyPlans": a JSON object of day plans (as an object, or its JSON text).
// Any day that fails to decode makes the whole value unreadable (none).
std::optional<PlanMap> decodePlans(const QVariant& stored);
QVariant encodePlans(const PlanMap& plans);

// Removes the days older than 30 days before `now` (by local calendar); true when any went.
bool prunePlans(PlanMap& plans, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

// A new day's plan from the most recent earlier day: its items closed meanwhile (by issue key)
// become achieved there (at `now`), and its unfinished items are copied without their sessions.
// True when a plan for `todayKey` was made (the store is then saved); the earlier day's changes
// are kept in `plans` either way and written by the next save.
bool carryOverItems(PlanMap& plans, const QString& todayKey, const QSet<QString>& closedIssueKeys,
                    const QDateTime& now);

} // namespace quorvel
