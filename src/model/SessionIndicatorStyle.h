#pragma once

#include "model/EnumCoding.h"
#include "model/SettingsKeys.h"

#include <QHashFunctions>

namespace quorvel {

// How session states are drawn in the session lists; remembered under "sessionIndicatorStyle".
enum class SessionIndicatorStyle { dots, rails };

template <>
struct EnumTable<SessionIndicatorStyle> {
    static constexpr std::pair<SessionIndicatorStyle, const char*> entries[] = {
        {SessionIndicatorStyle::dots, "dots"}, {SessionIndicatorStyle::rails, "rails"}};
};

inline std::optional<SessionIndicatorStyle> sessionIndicatorStyleFromRaw(QStringView raw) {
    return enumFromRaw<SessionIndicatorStyle>(raw);
}

inline size_t qHash(SessionIndicatorStyle style, size_t seed = 0) noexcept {
    return qHash(rawValue(style), seed);
}

} // namespace quorvel
