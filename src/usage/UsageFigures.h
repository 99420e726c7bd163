#pragma once

#include "model/Usage.h"

#include <QDateTime>

namespace quorvel {

// The figures every usage view and the threshold check derive from one UsageData, against the
// clock of the moment. Percentages are on the 0-100 scale; use above the limit is kept (shown as
// such, with full bars), while a server's stray negative or non-number value counts as 0.

// 0 once the session window has reset (the figure belongs to a period that ended).
double sessionPercentage(const UsageData& data, const QDateTime& now);
// The weekly window has no reset test.
double weeklyPercentage(const UsageData& data);

// Below 50 safe, below 80 moderate, else critical.
UsageLevel usageLevel(double percentage);
// Safe once the session window has reset.
UsageLevel sessionLevel(const UsageData& data, const QDateTime& now);
UsageLevel weeklyLevel(const UsageData& data);

// The whole number shown for a percentage: truncated toward zero, never rounded; 0 for a value
// that is not a finite number.
qint64 displayedPercent(double percentage);

} // namespace quorvel
