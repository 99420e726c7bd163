#include "model/Provider.h"

namespace quorvel {

std::optional<Provider> providerFromJson(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return enumFromRaw<Provider>(value.toString());
}

std::optional<ProviderMode> providerModeFromJson(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return enumFromRaw<ProviderMode>(value.toString());
}

} // namespace quorvel
