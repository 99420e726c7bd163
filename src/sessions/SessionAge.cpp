#include "sessions/SessionAge.h"

#include <cmath>

namespace quorvel {

SessionState ageState(const QDateTime& reference, const QDateTime& lastActive, double idleThresholdMinutes,
                      double stalenessThresholdMinutes) {
    if (!reference.isValid() || !lastActive.isValid())
        return SessionState::stale;
    const double age = double(reference.toMSecsSinceEpoch() - lastActive.toMSecsSinceEpoch()) / 1000.0;
    if (std::isnan(age))
        return SessionState::stale;
    if (age < idleThresholdMinutes * 60.0)
        return SessionState::running;
    if (age < stalenessThresholdMinutes * 60.0)
        return SessionState::idle;
    return SessionState::stale;
}

} // namespace quorvel
