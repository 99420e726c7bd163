#include "support/FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUuid>

namespace quorvel::test {

namespace fake_notification_server {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace fake_notification_server

FakeNotificationServer::FakeNotificationServer(const QStringList& capabilities, QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("fake-notification-server-") +
                       QUuid::createUuid().toString(QUuid::Id128))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    , m_capabilities(capabilities) {
    m_registered =
        m_bus.isConnected() &&
        m_bus.registerObject(fake_notification_server::kPath, this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        m_bus.registerService(fake_notification_server::kService);
}

FakeNotificationServer::~FakeNotificationServer() {
    m_bus.unregisterService(fake_notification_server::kService);
    m_bus.unregisterObject(fake_notification_server::kPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& icon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout) {
    const uint id = replacesId ? replacesId : m_nextId++;
    m_notifications.append({id, appName, replacesId, icon, summary, body, actions, hints, timeout});
    emit notified();
    return id;
}

QStringList FakeNotificationServer::GetCapabilities() {
    return m_capabilities;
}

void FakeNotificationServer::CloseNotification(uint id) {
    close(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& specVersion) {
    vendor = QStringLiteral("Quorvel tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::emitSignal(const QString& name, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createSignal(fake_notification_server::kPath, fake_notification_server::kService, name);
    message.setArguments(arguments);
    m_bus.send(message);
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey) {
    emitSignal(QStringLiteral("ActionInvoked"), {id, actionKey});
}

void FakeNotificationServer::sendActivationToken(uint id, const QString& token) {
    emitSignal(QStringLiteral("ActivationToken"), {id, token});
}

void FakeNotificationServer::close(uint id, uint reason) {
    emitSignal(QStringLiteral("NotificationClosed"), {id, reason});
}

void sendSpoofedSignal(const QString& name, const QVariantList& arguments) {
    const QString connectionName = QStringLiteral("spoofer-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QDBusConnection spoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        QDBusMessage message = QDBusMessage::createSignal(fake_notification_server::kPath,
                                                          fake_notification_server::kService, name);
        message.setArguments(arguments);
        spoofer.send(message);
        spoofer.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "GetId")); // flushes the send
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

} // namespace quorvel::test
