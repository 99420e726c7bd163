#pragma once

#include "model/EnumCoding.h"

#include <QDateTime>
#include <QHashFunctions>

#include <optional>

namespace quorvel {

// How far back the session list reaches. The raw values are the labels shown.
enum class SessionRecency { lastDay, lastWeek, lastTwoWeeks, lastMonth, all };

template <>
struct EnumTable<SessionRecency> {
    static constexpr std::pair<SessionRecency, const char*> entries[] = {
        {SessionRecency::lastDay, "Last 24 hours"},
        {SessionRecency::lastWeek, "Last week"},
        {SessionRecency::lastTwoWeeks, "Last 2 weeks"},
        {SessionRecency::lastMonth, "Last month"},
        {SessionRecency::all, "All time"}};
};

inline std::optional<SessionRecency> sessionRecencyFromRaw(QStringView raw) {
    return enumFromRaw<SessionRecency>(raw);
}

// The start of the window: `now` moved back by one day, one or two weeks or one month on the local
// calendar (the 31st less a month is the last day of a shorter month); none for all.
std::optional<QDateTime> cutoffDate(SessionRecency recency,
                                    const QDateTime& now = QDateTime::currentDateTime());

inline size_t qHash(SessionRecency recency, size_t seed = 0) noexcept {
    return qHash(rawValue(recency), seed);
}

} // namespace quorvel
