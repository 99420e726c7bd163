#pragma once

#include "model/EnumCoding.h"
#include "model/SettingsKeys.h"

#include <QDateTime>
#include <QHashFunctions>

namespace quorvel {

// The agent account's usage figures, replaced whole on every successful fetch. Utilisations are
// fractions: 0 is nothing used, 1 the whole limit.
struct UsageData {
    double sessionUtilization = 0;
    QDateTime sessionResetDate;
    double weeklyUtilization = 0;
    QDateTime weeklyResetDate;
    QDateTime lastUpdated;

    // Every field counts, so a refetch of unchanged figures is still seen as new.
    bool operator==(const UsageData&) const = default;
};

// How the usage figures are drawn; remembered under "claudeUsageDisplayStyle".
enum class UsageDisplayStyle { hairline, hero };

template <>
struct EnumTable<UsageDisplayStyle> {
    static constexpr std::pair<UsageDisplayStyle, const char*> entries[] = {
        {UsageDisplayStyle::hairline, "hairline"}, {UsageDisplayStyle::hero, "hero"}};
};

inline std::optional<UsageDisplayStyle> usageDisplayStyleFromRaw(QStringView raw) {
    return enumFromRaw<UsageDisplayStyle>(raw);
}

inline size_t qHash(UsageDisplayStyle style, size_t seed = 0) noexcept {
    return qHash(rawValue(style), seed);
}

// The severity class of a usage percentage, for colour.
enum class UsageLevel { safe, moderate, critical };

inline size_t qHash(UsageLevel level, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(level), seed);
}

} // namespace quorvel
