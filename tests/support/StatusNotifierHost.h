#pragma once

#include <QMutex>
#include <QPoint>
#include <QStringList>
#include <QThread>

#include <memory>

namespace quorvel::test {

class StatusNotifierWatcherObject;

// A tray host for tests, as a desktop's panel is one: it owns "org.kde.StatusNotifierWatcher" on
// the session bus, so that a QSystemTrayIcon registers itself there as a StatusNotifierItem, lists
// the items registered and activates one as a click on its icon does. It answers from a thread of
// its own: Qt asks the watcher with blocking calls from the GUI thread. Make it after the session
// bus is set (a PrivateSessionBus) and before the tray icon.
class StatusNotifierHost {
public:
    StatusNotifierHost();
    ~StatusNotifierHost();
    StatusNotifierHost(const StatusNotifierHost&) = delete;
    StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

    // The watcher's name is ours on the bus.
    bool isRunning() const { return m_running; }
    // The bus names of the items registered, in order.
    QStringList items() const;
    // Calls the item's Activate(x, y), as a click on its icon does; false when it could not be sent.
    bool activate(const QString& item, const QPoint& at = QPoint(0, 0)) const;

private:
    friend class StatusNotifierWatcherObject;
    void addItem(const QString& item);

    QThread m_thread;
    StatusNotifierWatcherObject* m_watcher = nullptr;
    QString m_connectionName;
    bool m_running = false;
    mutable QMutex m_mutex;
    QStringList m_items;
};

} // namespace quorvel::test
