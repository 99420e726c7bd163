#pragma once

#include "model/EnumCoding.h"
#include "model/SettingsKeys.h"
#include "model/StoredValues.h"

#include <QHashFunctions>

namespace quorvel {

// How work on an issue starts: a session on the current branch, or an isolated session on the
// issue's own branch.
enum class StartWorkChoice { session, working };

template <>
struct EnumTable<StartWorkChoice> {
    static constexpr std::pair<StartWorkChoice, const char*> entries[] = {
        {StartWorkChoice::session, "session"}, {StartWorkChoice::working, "working"}};
};

inline std::optional<StartWorkChoice> startWorkChoiceFromRaw(QStringView raw) {
    return enumFromRaw<StartWorkChoice>(raw);
}

// The remembered choice (pass the value stored under "startWork.defaultChoice"): exactly "session"
// gives session; any other text, or nothing stored, gives working.
inline StartWorkChoice startWorkChoiceFromStored(const QVariant& stored) {
    return storedString(stored) == QLatin1String("session") ? StartWorkChoice::session
                                                            : StartWorkChoice::working;
}

inline size_t qHash(StartWorkChoice choice, size_t seed = 0) noexcept {
    return qHash(rawValue(choice), seed);
}

} // namespace quorvel
