#include "model/SessionRecency.h"

namespace quorvel {

std::optional<QDateTime> cutoffDate(SessionRecency recency, const QDateTime& now) {
    // Calendar arithmetic happens on the local wall clock, so a day back across a change of
    // daylight-saving time is still the same time of day.
    const QDateTime local = now.toLocalTime();
    QDateTime start;
    switch (recency) {
    case SessionRecency::lastDay:
        start = local.addDays(-1);
        break;
    case SessionRecency::lastWeek:
        start = local.addDays(-7);
        break;
    case SessionRecency::lastTwoWeeks:
        start = local.addDays(-14);
        break;
    case SessionRecency::lastMonth:
        start = local.addMonths(-1);
        break;
    case SessionRecency::all:
        return std::nullopt;
    }
    if (!start.isValid())
        return std::nullopt;
    return start;
}

} // namespace quorvel
