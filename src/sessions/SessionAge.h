#pragma once

#include "model/SessionState.h"

#include <QDateTime>

namespace quorvel {

// The state a session's activity age gives: under the idle threshold running, under the
// staleness threshold idle, else stale (also when the age cannot be computed).
SessionState ageState(const QDateTime& reference, const QDateTime& lastActive, double idleThresholdMinutes,
                      double stalenessThresholdMinutes);

} // namespace quorvel
