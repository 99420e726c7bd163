#pragma once

#include "sessions/NotificationRequest.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace quorvel {

// The desktop's notification centre: shows notifications through the freedesktop
// org.freedesktop.Notifications service on the session bus and hands back the action the user
// chose. Notifications with a fire date wait in a file of their own, so they survive a restart;
// they are checked against the wall clock (also after a suspend) and shown as soon as they are
// due, or at start-up when they fell due while the app was not running. Main thread only; no
// call ever waits for the bus.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    static constexpr auto kServiceName = "org.freedesktop.Notifications";
    static constexpr auto kObjectPath = "/org/freedesktop/Notifications";
    static constexpr auto kDefaultActionIdentifier = "default";

    // The session bus and the app's file of waiting notifications.
    explicit NotificationCenter(QObject* parent = nullptr);
    NotificationCenter(const QDBusConnection& bus, const QString& pendingFilePath, QObject* parent = nullptr);
    ~NotificationCenter() override;

    static QString defaultPendingFilePath();

    void setNotificationCategories(const QList<NotificationCategory>& categories);
    QList<NotificationCategory> notificationCategories() const { return m_categories; }

    // Shows the request now, or keeps it until its fire date.
    void add(const NotificationRequest& request);
    QList<NotificationRequest> pendingRequests() const { return m_pending; }

    // Asks the notification server whether it is there (the desktop's stand-in for notification
    // permission: notifications can be shown when a server answers). `answered` runs later, on
    // the main thread, unless `context` is gone by then; no answer within `timeoutMs` is a no.
    void askWhetherServerAnswers(QObject* context, std::function<void(bool)> answered, int timeoutMs = 2000);

    // The wall clock the fire dates are checked against (tests set their own).
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock);

public slots:
    // Shows every waiting request whose fire date has come.
    void deliverDueRequests();

signals:
    void responseReceived(const quorvel::NotificationResponse& response);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);
    void onActivationToken(uint id, const QString& token);

private:
    void loadPending();
    void savePending() const;
    void scheduleTimer();
    void requestCapabilities();
    void post(const NotificationRequest& request);
    void sendNotify(const NotificationRequest& request);
    const NotificationCategory* category(const QString& identifier) const;

    QDBusConnection m_bus;
    QString m_pendingFilePath;
    std::function<QDateTime()> m_clock;
    QList<NotificationCategory> m_categories;
    QList<NotificationRequest> m_pending;
    QTimer m_timer;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;

    // The server's capabilities, once it has told them; requests posted before wait for them.
    std::optional<QStringList> m_capabilities;
    bool m_capabilitiesRequested = false;
    QList<NotificationRequest> m_waitingForCapabilities;

    // Shown notifications by the server's id, and the server's id of each shown identifier.
    QHash<uint, NotificationRequest> m_shown;
    QHash<QString, uint> m_idByIdentifier;
    QHash<uint, QString> m_activationTokens;
};

} // namespace quorvel
