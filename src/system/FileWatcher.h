#pragma once

#include "system/InotifyHub.h"

#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace quorvel {

// Calls a handler on the main thread when the watched file changes. The handler is not told
// what changed: it should look again. Several quick changes may give one call or several.
//
// The file is followed by name: when it is replaced (an atomic rename over it, or deleted and
// created again), the watcher moves to the new file and calls the handler once, since the
// contents the caller read are gone. Readers of append-only files rely on this to notice a
// file that was swapped or shortened.
//
// Every watcher in the process shares one inotify instance. Main thread only; the watch ends
// when the watcher is destroyed.
class FileWatcher : public QObject, private InotifySubscriber {
    Q_OBJECT
public:
    enum Event {
        Write = 0x01,     // contents written
        Delete = 0x02,    // the file was deleted
        Rename = 0x04,    // the file was renamed
        Extend = 0x08,    // the file grew (reported as a write)
        Attribute = 0x10, // permissions, owner or times changed
        Link = 0x20,      // the link count changed
        Revoke = 0x40,    // the file system was unmounted
    };
    Q_DECLARE_FLAGS(Events, Event)

    // A watcher of `path`, or null when the file cannot be watched (missing, not readable).
    static std::unique_ptr<FileWatcher> create(const QString& path, Events eventMask,
                                               std::function<void()> handler);
    ~FileWatcher() override;

    QString path() const { return m_path; }

private:
    FileWatcher(QString path, uint32_t mask, std::function<void()> handler);
    void inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) override;
    bool rearm();

    QString m_path;
    QByteArray m_fileName;
    uint32_t m_mask = 0;
    std::function<void()> m_handler;
    int m_fileWd = -1;
    int m_parentWd = -1;
};

} // namespace quorvel

Q_DECLARE_OPERATORS_FOR_FLAGS(quorvel::FileWatcher::Events)
