#pragma once

#include "model/EnumCoding.h"

#include <QHashFunctions>

#include <optional>

namespace quorvel {

// The state derived for a session; kept in memory only, never stored.
enum class SessionState { running, idle, waitingForInput, stale, completed };

template <>
struct EnumTable<SessionState> {
    static constexpr std::pair<SessionState, const char*> entries[] = {
        {SessionState::running, "running"},
        {SessionState::idle, "idle"},
        {SessionState::waitingForInput, "waitingForInput"},
        {SessionState::stale, "stale"},
        {SessionState::completed, "completed"}};
};

inline std::optional<SessionState> sessionStateFromRaw(QStringView raw) {
    return enumFromRaw<SessionState>(raw);
}

inline size_t qHash(SessionState state, size_t seed = 0) noexcept {
    return qHash(rawValue(state), seed);
}

} // namespace quorvel
