#include "system/SecretService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <QCoro/QCoroSignal>

#include <memory>

using StringMap = QMap<QString, QString>;

namespace quorvel {

QDBusArgument& operator<<(QDBusArgument& argument, const SecretServiceSecret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SecretServiceSecret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace SecretService {

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kSessionInterface = QStringLiteral("org.freedesktop.Secret.Session");

// Sends the call without blocking and gives the reply (an error reply on failure).
QCoro::Task<QDBusMessage> call(QDBusMessage message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("No session bus"));
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(message));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

QDBusMessage methodCall(const QString& path, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(kService, path, interface, method);
}

} // namespace

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<StringMap>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
}

QCoro::Task<QList<QDBusObjectPath>> searchUnlockedItems(QMap<QString, QString> attributes) {
    registerTypes();
    QDBusMessage message = methodCall(kServicePath, kServiceInterface, QStringLiteral("SearchItems"));
    message << QVariant::fromValue(attributes);
    const QDBusMessage reply = co_await call(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return {};
    co_return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst());
}

QCoro::Task<ItemState> itemState(QMap<QString, QString> attributes) {
    registerTypes();
    QDBusMessage message = methodCall(kServicePath, kServiceInterface, QStringLiteral("SearchItems"));
    message << QVariant::fromValue(attributes);
    const QDBusMessage reply = co_await call(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        const QString error = reply.errorName();
        // No owner of the name and none the bus could start.
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
            error == QLatin1String("org.freedesktop.DBus.Error.Spawn.ServiceNotFound") ||
            error == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NoServer"))
            co_return ItemState::noService;
        co_return ItemState::absent;
    }
    if (!qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).isEmpty())
        co_return ItemState::unlocked;
    if (!qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty())
        co_return ItemState::locked;
    co_return ItemState::absent;
}

QCoro::Task<QMap<QString, QString>> itemAttributes(QDBusObjectPath item) {
    registerTypes();
    QDBusMessage message =
        methodCall(item.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << kItemInterface << QStringLiteral("Attributes");
    const QDBusMessage reply = co_await call(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return {};
    const QVariant value = qdbus_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    co_return qdbus_cast<StringMap>(value);
}

QCoro::Task<std::optional<QByteArray>> itemSecret(QDBusObjectPath item) {
    registerTypes();
    QDBusMessage open = methodCall(kServicePath, kServiceInterface, QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = co_await call(open);
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        co_return std::nullopt;
    const QDBusObjectPath session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));

    QDBusMessage get = methodCall(item.path(), kItemInterface, QStringLiteral("GetSecret"));
    get << QVariant::fromValue(session);
    const QDBusMessage reply = co_await call(get);

    // The session is only needed for this one secret.
    QDBusConnection::sessionBus().asyncCall(
        methodCall(session.path(), kSessionInterface, QStringLiteral("Close")));

    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    co_return qdbus_cast<SecretServiceSecret>(reply.arguments().constFirst()).value;
}

QCoro::Task<bool> defaultCollectionIsUnlocked() {
    registerTypes();
    QDBusMessage alias = methodCall(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage aliasReply = co_await call(alias);
    if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty())
        co_return false;
    const QDBusObjectPath collection = qdbus_cast<QDBusObjectPath>(aliasReply.arguments().constFirst());
    if (collection.path().isEmpty() || collection.path() == QLatin1String("/"))
        co_return false;
    QDBusMessage locked = methodCall(collection.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("Get"));
    locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage lockedReply = co_await call(locked);
    if (lockedReply.type() != QDBusMessage::ReplyMessage || lockedReply.arguments().isEmpty())
        co_return false;
    const QVariant value = qdbus_cast<QDBusVariant>(lockedReply.arguments().constFirst()).variant();
    co_return value.typeId() == QMetaType::Bool && !value.toBool();
}

} // namespace SecretService

} // namespace quorvel
