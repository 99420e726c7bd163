#include "support/StatusNotifierHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMutexLocker>

#include <atomic>

namespace quorvel::test {

namespace status_notifier_host {

constexpr auto kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr auto kWatcherPath = "/StatusNotifierWatcher";
constexpr auto kItemPath = "/StatusNotifierItem";
constexpr auto kItemInterface = "org.kde.StatusNotifierItem";

std::atomic<int> hostCount{0};

} // namespace status_notifier_host

// The watcher's D-Bus object; it lives in the host's thread.
class StatusNotifierWatcherObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit StatusNotifierWatcherObject(StatusNotifierHost* host)
        : m_host(host) {}

    QStringList registeredItems() const { return m_host->items(); }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    // Registers the object and takes the watcher's name on a connection of the host's thread.
    Q_INVOKABLE bool start(const QString& connectionName) {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        return bus.isConnected() &&
               bus.registerObject(QLatin1String(status_notifier_host::kWatcherPath), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                      QDBusConnection::ExportAllProperties) &&
               bus.registerService(QLatin1String(status_notifier_host::kWatcherService));
    }
    Q_INVOKABLE void stop(const QString& connectionName) {
        QDBusConnection bus(connectionName);
        bus.unregisterService(QLatin1String(status_notifier_host::kWatcherService));
        bus.unregisterObject(QLatin1String(status_notifier_host::kWatcherPath));
        QDBusConnection::disconnectFromBus(connectionName);
    }

public slots:
    // An item names itself by its bus name, or by its object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message) {
        const QString item = serviceOrPath.startsWith(QLatin1Char('/')) ? message.service() : serviceOrPath;
        m_host->addItem(item);
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    StatusNotifierHost* m_host;
};

StatusNotifierHost::StatusNotifierHost()
    : m_connectionName(QStringLiteral("quorvel-test-tray-host-%1").arg(status_notifier_host::hostCount++)) {
    m_thread.setObjectName(QStringLiteral("tray host"));
    m_thread.start();
    m_watcher = new StatusNotifierWatcherObject(this);
    m_watcher->moveToThread(&m_thread);
    QMetaObject::invokeMethod(m_watcher, "start", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, m_running),
                              Q_ARG(QString, m_connectionName));
}

StatusNotifierHost::~StatusNotifierHost() {
    QMetaObject::invokeMethod(m_watcher, "stop", Qt::BlockingQueuedConnection,
                              Q_ARG(QString, m_connectionName));
    QMetaObject::invokeMethod(m_watcher, "deleteLater");
    m_thread.quit();
    m_thread.wait();
}

QStringList StatusNotifierHost::items() const {
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void StatusNotifierHost::addItem(const QString& item) {
    QMutexLocker lock(&m_mutex);
    if (!m_items.contains(item))
        m_items.append(item);
}

bool StatusNotifierHost::activate(const QString& item, const QPoint& at) const {
    QDBusMessage call = QDBusMessage::createMethodCall(item, QLatin1String(status_notifier_host::kItemPath),
                                                       QLatin1String(status_notifier_host::kItemInterface),
                                                       QStringLiteral("Activate"));
    call.setArguments({at.x(), at.y()});
    return QDBusConnection(m_connectionName).send(call);
}

} // namespace quorvel::test

#include "StatusNotifierHost.moc"
