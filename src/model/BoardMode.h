#pragma once

#include "model/EnumCoding.h"
#include "model/SettingsKeys.h"
#include "model/StoredValues.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace quorvel {

// What the board window's detail shows; remembered under "boardMode".
enum class BoardMode { plan, sessions };

template <>
struct EnumTable<BoardMode> {
    static constexpr std::pair<BoardMode, const char*> entries[] = {{BoardMode::plan, "plan"},
                                                                    {BoardMode::sessions, "sessions"}};
};

inline std::optional<BoardMode> boardModeFromRaw(QStringView raw) {
    return enumFromRaw<BoardMode>(raw);
}

// The remembered mode: "plan" gives plan; anything else, or nothing stored, gives sessions.
inline BoardMode boardModeFromStored(const QVariant& stored) {
    return storedString(stored) == QLatin1String("plan") ? BoardMode::plan : BoardMode::sessions;
}

inline QJsonValue toJson(BoardMode mode) {
    return rawValue(mode);
}

inline std::optional<BoardMode> boardModeFromJson(const QJsonValue& value) {
    return value.isString() ? boardModeFromRaw(value.toString()) : std::nullopt;
}

inline size_t qHash(BoardMode mode, size_t seed = 0) noexcept {
    return qHash(rawValue(mode), seed);
}

} // namespace quorvel
