#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorvel::test {

// An org.freedesktop.Notifications server on the test run's session bus, on a connection of its
// own: records every Notify call and can send the signals a real server sends.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit FakeNotificationServer(const QStringList& capabilities = {"actions", "body"},
                                    QObject* parent = nullptr);
    ~FakeNotificationServer() override;

    bool isRegistered() const { return m_registered; }
    QList<Notification> notifications() const { return m_notifications; }

    // Signals as the server's own connection sends them.
    void invokeAction(uint id, const QString& actionKey);
    void sendActivationToken(uint id, const QString& token);
    void close(uint id, uint reason = 2);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

signals:
    void notified();

private:
    void emitSignal(const QString& name, const QVariantList& arguments);

    QString m_connectionName;
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Notification> m_notifications;
    uint m_nextId = 1;
    bool m_registered = false;
};

// Sends a notification signal from a connection that does not own the server's name.
void sendSpoofedSignal(const QString& name, const QVariantList& arguments);

} // namespace quorvel::test
