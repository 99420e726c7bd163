#pragma once

#include "model/SettingsKeys.h"
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace quorvel {

// How long "Remind Later" waits; the raw value is the number of minutes.
enum class SnoozeDuration { fiveMinutes, fifteenMinutes, thirtyMinutes, oneHour };

QList<SnoozeDuration> allSnoozeDurations();
int snoozeMinutes(SnoozeDuration duration);
// How menus name the delay: "5m", "15m", "30m" or "1h".
QString snoozeLabel(SnoozeDuration duration);
// The delay of a notification snoozed for this long.
inline int snoozeSeconds(SnoozeDuration duration) {
    return snoozeMinutes(duration) * 60;
}
// Exactly 5, 15, 30 or 60; any other number gives none.
std::optional<SnoozeDuration> snoozeDurationFromMinutes(qint64 minutes);
// The stored choice: a missing value, or any number that is not one of the four, gives fifteen minutes.
SnoozeDuration snoozeDurationFromStored(const QVariant& stored);

inline size_t qHash(SnoozeDuration duration, size_t seed = 0) noexcept {
    return ::qHash(snoozeMinutes(duration), seed);
}

} // namespace quorvel
