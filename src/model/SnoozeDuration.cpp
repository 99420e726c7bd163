#include "model/SnoozeDuration.h"

#include "model/StoredValues.h"

namespace quorvel {

QList<SnoozeDuration> allSnoozeDurations() {
    return {SnoozeDuration::fiveMinutes, SnoozeDuration::fifteenMinutes, SnoozeDuration::thirtyMinutes,
            SnoozeDuration::oneHour};
}

int snoozeMinutes(SnoozeDuration duration) {
    switch (duration) {
    case SnoozeDuration::fiveMinutes:
        return 5;
    case SnoozeDuration::fifteenMinutes:
        return 15;
    case SnoozeDuration::thirtyMinutes:
        return 30;
    case SnoozeDuration::oneHour:
        return 60;
    }
    return 15;
}

QString snoozeLabel(SnoozeDuration duration) {
    return duration == SnoozeDuration::oneHour ? QStringLiteral("1h")
                                               : QString::number(snoozeMinutes(duration)) + QLatin1Char('m');
}

std::optional<SnoozeDuration> snoozeDurationFromMinutes(qint64 minutes) {
    for (SnoozeDuration duration : allSnoozeDurations()) {
        if (snoozeMinutes(duration) == minutes)
            return duration;
    }
    return std::nullopt;
}

SnoozeDuration snoozeDurationFromStored(const QVariant& stored) {
    const auto minutes = storedInteger(stored);
    return minutes ? snoozeDurationFromMinutes(*minutes).value_or(SnoozeDuration::fifteenMinutes)
                   : SnoozeDuration::fifteenMinutes;
}

} // namespace quorvel
