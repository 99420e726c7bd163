#pragma once

#include "system/InotifyHub.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace quorvel {

// What every folder watcher shares: watches through the process's one inotify instance, and a
// handler called on the main thread once per burst of changes (the first change starts a wait of
// `latency` seconds; one call follows for everything that happened meanwhile). A subclass adds
// its watches and reads its events, and calls noteChange() for the ones that count. Main thread
// only.
class InotifyWatcher : public QObject, protected InotifySubscriber {
    Q_OBJECT
public:
    ~InotifyWatcher() override;

protected:
    InotifyWatcher(double latency, std::function<void()> handler, QObject* parent);

    // Adds the watch of `path` with the given IN_* mask: its descriptor, or -1 when refused (or
    // inotify is not available).
    int addWatch(const QString& path, uint32_t mask);
    // Lets go of one watch.
    void removeWatch(int wd);
    // Ends every watch for good; a handler call already scheduled still runs once.
    void stopWatching();
    // Starts the wait that ends in one handler call, unless one is under way.
    void noteChange();

    // The folders right inside `directory`, symbolic links left out; any thread.
    static QStringList subfolders(const QString& directory);

private:
    void deliver();

    std::function<void()> m_handler;
    QTimer m_latency;
};

} // namespace quorvel
