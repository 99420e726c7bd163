#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvel {

// One inotify event as read from the kernel. `name` is empty for events on the watched
// object itself.
struct InotifyEvent {
    int wd = -1;
    uint32_t mask = 0;
    QByteArray name;
};

// Receives the events of the watches it added, one call per read batch.
class InotifySubscriber {
public:
    virtual ~InotifySubscriber() = default;
    // Called on the main thread with this subscriber's events of one batch, in kernel order.
    // `overflowed` is true when the kernel queue overflowed: events may be missing.
    virtual void inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) = 0;
};

// The process's single inotify instance, shared by every watcher (the per-user limit on inotify
// instances is small, while watches are plentiful). Watches are counted per subscriber: the
// same inode watched by two subscribers shares one kernel watch, removed when the last one
// lets go. Main thread only.
class InotifyHub : public QObject {
    Q_OBJECT
public:
    // The shared hub, created on first use; null when inotify is not available.
    static InotifyHub* instance();
    // The shared hub when it exists, without creating it (for clean-up).
    static InotifyHub* existing();

    // Adds (or joins) the watch of `path` for `subscriber` with the given IN_* mask.
    // Returns the watch descriptor, or -1 with errno set when the kernel refused. The first time
    // the user's watch limit refuses one, the log says so; what is not watched is then seen only
    // by the periodic refreshes.
    int addWatch(InotifySubscriber* subscriber, const QString& path, uint32_t mask);
    // Whether the user's watch limit has refused a watch in this process.
    bool watchLimitReached() const { return m_limitReached; }

    // Tests only: stands in for inotify_add_watch (same arguments and result, errno set on
    // failure); an empty function restores the real call.
    using AddWatchCall = std::function<int(int fd, const char* path, uint32_t mask)>;
    static void setAddWatchCallForTesting(AddWatchCall call);
    // Lets go of one watch; the kernel watch goes when no subscriber holds it any more.
    void removeWatch(InotifySubscriber* subscriber, int wd);
    // Lets go of every watch the subscriber holds and forgets it (call from its destructor).
    void unsubscribe(InotifySubscriber* subscriber);

    // Number of kernel watches in use (for tests of clean-up).
    int watchCount() const { return int(m_watches.size()); }

private:
    explicit InotifyHub(int fd);
    ~InotifyHub() override;
    void readEvents();
    void dropWatch(int wd);

    struct Watch {
        uint32_t mask = 0;
        // subscriber → the mask it asked for
        QHash<InotifySubscriber*, uint32_t> holders;
    };

    int m_fd = -1;
    bool m_limitReached = false;
    QSocketNotifier* m_notifier = nullptr;
    QHash<int, Watch> m_watches;
    QHash<InotifySubscriber*, QSet<int>> m_bySubscriber;
    // Tells a live subscriber from a new one at the address of one that was destroyed.
    QHash<InotifySubscriber*, quint64> m_serials;
    quint64 m_nextSerial = 0;
};

} // namespace quorvel
