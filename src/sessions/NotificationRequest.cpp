#include "sessions/NotificationRequest.h"

#include "model/JsonCoding.h"

namespace quorvel {

QJsonObject NotificationRequest::toJson() const {
    QJsonObject info;
    for (auto it = content.userInfo.cbegin(); it != content.userInfo.cend(); ++it)
        info.insert(it.key(), it.value());
    QJsonObject object{{QStringLiteral("identifier"), identifier},
                       {QStringLiteral("title"), content.title},
                       {QStringLiteral("subtitle"), content.subtitle},
                       {QStringLiteral("body"), content.body},
                       {QStringLiteral("categoryIdentifier"), content.categoryIdentifier},
                       {QStringLiteral("userInfo"), info}};
    if (fireDate)
        object.insert(QStringLiteral("fireDate"), fireDate->toMSecsSinceEpoch());
    if (content.defaultSound)
        object.insert(QStringLiteral("defaultSound"), true);
    return object;
}

std::optional<NotificationRequest> NotificationRequest::fromJson(const QJsonObject& object) {
    JsonFields fields(object);
    NotificationRequest request;
    request.identifier = fields.string(QStringLiteral("identifier"));
    request.content.title = fields.string(QStringLiteral("title"));
    request.content.subtitle = fields.string(QStringLiteral("subtitle"));
    request.content.body = fields.string(QStringLiteral("body"));
    request.content.categoryIdentifier = fields.string(QStringLiteral("categoryIdentifier"));
    const QJsonObject info = fields.object(QStringLiteral("userInfo"));
    if (const auto ms = fields.optionalInteger(QStringLiteral("fireDate")))
        request.fireDate = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    request.content.defaultSound = fields.optionalBoolean(QStringLiteral("defaultSound")).value_or(false);
    if (!fields.ok())
        return std::nullopt;
    for (auto it = info.constBegin(); it != info.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        request.content.userInfo.insert(it.key(), it.value().toString());
    }
    return request;
}

} // namespace quorvel
