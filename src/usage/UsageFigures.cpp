#include "usage/UsageFigures.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Above the limit stays above it (the number tells how far; bars stop at full).
double percentOf(double fraction) {
    const double percent = fraction * 100.0;
    if (!std::isfinite(percent))
        return 0;
    return std::max(percent, 0.0);
}

} // namespace

double sessionPercentage(const UsageData& data, const QDateTime& now) {
    if (data.sessionResetDate < now)
        return 0;
    return percentOf(data.sessionUtilization);
}

double weeklyPercentage(const UsageData& data) {
    return percentOf(data.weeklyUtilization);
}

UsageLevel usageLevel(double percentage) {
    if (percentage < 50)
        return UsageLevel::safe;
    if (percentage < 80)
        return UsageLevel::moderate;
    return UsageLevel::critical;
}

UsageLevel sessionLevel(const UsageData& data, const QDateTime& now) {
    if (data.sessionResetDate < now)
        return UsageLevel::safe;
    return usageLevel(sessionPercentage(data, now));
}

UsageLevel weeklyLevel(const UsageData& data) {
    return usageLevel(weeklyPercentage(data));
}

qint64 displayedPercent(double percentage) {
    if (!std::isfinite(percentage))
        return 0;
    return static_cast<qint64>(std::trunc(percentage));
}

} // namespace quorvel
