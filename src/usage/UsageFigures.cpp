#include "usage/UsageFigures.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

double clampedPercent(double fraction) {
    const double percent = fraction * 100.0;
    if (std::isnan(percent))
        return 0;
    return std::clamp(percent, 0.0, 100.0);
}

} // namespace

double sessionPercentage(const UsageData& data, const QDateTime& now) {
    if (data.sessionResetDate < now)
        return 0;
    return clampedPercent(data.sessionUtilization);
}

double weeklyPercentage(const UsageData& data) {
    return clampedPercent(data.weeklyUtilization);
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
