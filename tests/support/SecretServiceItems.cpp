#include "support/SecretServiceItems.h"

#include "system/SecretService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace quorvel::test::SecretServiceItems {

namespace secret_service_items {

const QString kService = QStringLiteral("org.freedesktop.secrets");

QDBusMessage callService(const QString& path, const QString& interface, const QString& method,
                         const QList<QVariant>& arguments) {
    SecretService::registerTypes();
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

QList<QDBusObjectPath> search(const QMap<QString, QString>& attributes) {
    const QDBusMessage reply = callService(QStringLiteral("/org/freedesktop/secrets"),
                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                           QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    QList<QDBusObjectPath> items;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return items;
    for (const QVariant& list : reply.arguments())
        items += qdbus_cast<QList<QDBusObjectPath>>(list);
    return items;
}

} // namespace secret_service_items

bool create(const QMap<QString, QString>& attributes, const QByteArray& secret, const QString& label) {
    const QDBusMessage opened = secret_service_items::callService(
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("OpenSession"),
        {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return false;
    SecretServiceSecret value;
    value.session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
    value.value = secret;
    value.contentType = QStringLiteral("text/plain");

    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), label);
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                      QVariant::fromValue(attributes));
    const QDBusMessage reply = secret_service_items::callService(
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("CreateItem"),
        {properties, QVariant::fromValue(value), true});
    return reply.type() == QDBusMessage::ReplyMessage;
}

int count(const QMap<QString, QString>& attributes) {
    return int(secret_service_items::search(attributes).size());
}

namespace secret_service_items {
QDBusObjectPath defaultCollection() {
    const QDBusMessage alias = callService(QStringLiteral("/org/freedesktop/secrets"),
                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                           QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty())
        return {};
    return qdbus_cast<QDBusObjectPath>(alias.arguments().constFirst());
}
} // namespace secret_service_items

bool lockDefaultCollection() {
    const QDBusObjectPath collection = secret_service_items::defaultCollection();
    const QDBusMessage reply = secret_service_items::callService(
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{collection})});
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool unlockDefaultCollection(const QByteArray& password) {
    const QDBusMessage opened = secret_service_items::callService(
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("OpenSession"),
        {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return false;
    SecretServiceSecret master;
    master.session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
    master.value = password;
    master.contentType = QStringLiteral("text/plain");
    const QDBusMessage reply = secret_service_items::callService(
        QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"),
        {QVariant::fromValue(secret_service_items::defaultCollection()), QVariant::fromValue(master)});
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning("Unlocking the keyring failed: %s", qUtf8Printable(reply.errorMessage()));
    return reply.type() == QDBusMessage::ReplyMessage;
}

void removeAll(const QMap<QString, QString>& attributes) {
    for (const QDBusObjectPath& item : secret_service_items::search(attributes))
        secret_service_items::callService(item.path(), QStringLiteral("org.freedesktop.Secret.Item"),
                                          QStringLiteral("Delete"), {});
}

} // namespace quorvel::test::SecretServiceItems
