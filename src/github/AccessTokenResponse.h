#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// The JSON reply of the OAuth code exchange. Each field is absent when its key is missing or null.
struct AccessTokenResponse {
    std::optional<QString> accessToken;
    std::optional<QString> tokenType;
    std::optional<QString> scope;
    std::optional<QString> error;
    std::optional<QString> errorDescription;

    bool operator==(const AccessTokenResponse&) const = default;

    // Throws DecodingError for a body that is not a JSON object or holds a non-text value under
    // one of the five keys.
    static AccessTokenResponse decode(const QByteArray& body);
};

} // namespace quorvel
