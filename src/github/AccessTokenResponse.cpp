#include "github/AccessTokenResponse.h"

#include "github/GitHubError.h"
#include "github/GitHubRest.h"

#include <QJsonObject>

namespace quorvel {

AccessTokenResponse AccessTokenResponse::decode(const QByteArray& body) {
    const QJsonDocument document = rest::parseJson(body);
    if (!document.isObject())
        throw DecodingError(QStringLiteral("expected a JSON object"));
    const QJsonObject object = document.object();
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString())
            throw DecodingError(QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)));
        return value.toString();
    };
    AccessTokenResponse response;
    response.accessToken = text("access_token");
    response.tokenType = text("token_type");
    response.scope = text("scope");
    response.error = text("error");
    response.errorDescription = text("error_description");
    return response;
}

} // namespace quorvel
