#pragma once

#include "model/EnumCoding.h"
#include "model/SettingsKeys.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace quorvel {

// The coding agent a session belongs to.
enum class Provider { claude, codex };

template <>
struct EnumTable<Provider> {
    static constexpr std::pair<Provider, const char*> entries[] = {{Provider::claude, "claude"},
                                                                   {Provider::codex, "codex"}};
};

// Which agents the app monitors and offers; stored as "providerMode".
enum class ProviderMode { claude, codex, both };

template <>
struct EnumTable<ProviderMode> {
    static constexpr std::pair<ProviderMode, const char*> entries[] = {
        {ProviderMode::claude, "claude"}, {ProviderMode::codex, "codex"}, {ProviderMode::both, "both"}};
};

inline std::optional<Provider> providerFromRaw(QStringView raw) {
    return enumFromRaw<Provider>(raw);
}

inline std::optional<ProviderMode> providerModeFromRaw(QStringView raw) {
    return enumFromRaw<ProviderMode>(raw);
}

// Both encode as their raw value, a single JSON string; any other value fails to decode.
inline QJsonValue toJson(Provider provider) {
    return rawValue(provider);
}

inline QJsonValue toJson(ProviderMode mode) {
    return rawValue(mode);
}

std::optional<Provider> providerFromJson(const QJsonValue& value);
std::optional<ProviderMode> providerModeFromJson(const QJsonValue& value);

// Hashing follows the raw value, so it agrees with the text the value is stored as.
inline size_t qHash(Provider provider, size_t seed = 0) noexcept {
    return qHash(rawValue(provider), seed);
}

inline size_t qHash(ProviderMode mode, size_t seed = 0) noexcept {
    return qHash(rawValue(mode), seed);
}

} // namespace quorvel
