#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quorvel {

// One button of a notification. A foreground action brings the app to the front when chosen.
struct NotificationAction {
    QString identifier;
    QString title;
    bool foreground = false;

    bool operator==(const NotificationAction&) const = default;
};

// A named set of actions; a notification names its category to get its buttons.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;

    bool operator==(const NotificationCategory&) const = default;
};

struct NotificationContent {
    QString title;
    QString subtitle;
    QString body;
    QString categoryIdentifier;
    // Text values that find the notification's subject again when an action is chosen.
    QMap<QString, QString> userInfo;
    // Plays the notification server's own message sound (the app's session notifications play
    // their sounds themselves and keep the server quiet).
    bool defaultSound = false;

    bool operator==(const NotificationContent&) const = default;
};

// A notification to show now (no fire date) or at a point in time. A request with the
// identifier of one still waiting replaces it.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    std::optional<QDateTime> fireDate;

    bool operator==(const NotificationRequest&) const = default;

    // The stored form of a waiting request (fire date as milliseconds since 1970, UTC).
    QJsonObject toJson() const;
    static std::optional<NotificationRequest> fromJson(const QJsonObject& object);
};

// What the user chose on a shown notification.
struct NotificationResponse {
    // One of the category's action identifiers, or "default" for a click on the notification itself.
    QString actionIdentifier;
    NotificationRequest request;
    // Whether the app should come to the front.
    bool foreground = false;
    // The XDG activation token the notification server handed over with the action, if any.
    QString activationToken;
};

} // namespace quorvel
