#include "system/InotifyHub.h"

#include "system/Logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace quorvel {

namespace {
// Event bits a subscriber always receives for its watches, whatever it asked for.
constexpr uint32_t alwaysDelivered = IN_IGNORED | IN_UNMOUNT;
} // namespace

namespace {
InotifyHub::AddWatchCall& addWatchCall() {
    static InotifyHub::AddWatchCall call;
    return call;
}

QPointer<InotifyHub>& sharedHub() {
    static QPointer<InotifyHub> hub;
    return hub;
}
} // namespace

InotifyHub* InotifyHub::existing() {
    return sharedHub();
}

InotifyHub* InotifyHub::instance() {
    QPointer<InotifyHub>& hub = sharedHub();
    if (!hub && QCoreApplication::instance()) {
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return nullptr;
        hub = new InotifyHub(fd);
    }
    return hub;
}

InotifyHub::InotifyHub(int fd)
    : QObject(QCoreApplication::instance())
    , m_fd(fd) {
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyHub::readEvents);
}

InotifyHub::~InotifyHub() {
    ::close(m_fd);
}

void InotifyHub::setAddWatchCallForTesting(AddWatchCall call) {
    addWatchCall() = std::move(call);
}

int InotifyHub::addWatch(InotifySubscriber* subscriber, const QString& path, uint32_t mask) {
    // IN_MASK_ADD keeps the bits other subscribers of the same inode asked for.
    const QByteArray encoded = QFile::encodeName(path);
    const AddWatchCall& call = addWatchCall();
    const int wd = call ? call(m_fd, encoded.constData(), mask | IN_MASK_ADD)
                        : ::inotify_add_watch(m_fd, encoded.constData(), mask | IN_MASK_ADD);
    if (wd < 0) {
        if (errno == ENOSPC && !m_limitReached) {
            const int saved = errno;
            m_limitReached = true;
            qCWarning(lcSessionMonitor).noquote()
                << "The inotify watch limit is reached (fs.inotify.max_user_watches): changes in" << path
                << "and other folders not watched are seen at the periodic refresh";
            errno = saved;
        }
        return -1;
    }
    if (!m_serials.contains(subscriber))
        m_serials.insert(subscriber, ++m_nextSerial);
    Watch& watch = m_watches[wd];
    watch.mask |= mask;
    watch.holders[subscriber] |= (mask & IN_ALL_EVENTS);
    m_bySubscriber[subscriber].insert(wd);
    return wd;
}

void InotifyHub::removeWatch(InotifySubscriber* subscriber, int wd) {
    auto it = m_watches.find(wd);
    if (it == m_watches.end())
        return;
    it->holders.remove(subscriber);
    if (auto sub = m_bySubscriber.find(subscriber); sub != m_bySubscriber.end())
        sub->remove(wd);
    if (it->holders.isEmpty()) {
        ::inotify_rm_watch(m_fd, wd);
        m_watches.erase(it);
    }
}

void InotifyHub::unsubscribe(InotifySubscriber* subscriber) {
    m_serials.remove(subscriber);
    const QSet<int> wds = m_bySubscriber.take(subscriber);
    for (const int wd : wds)
        removeWatch(subscriber, wd);
}

void InotifyHub::dropWatch(int wd) {
    auto it = m_watches.find(wd);
    if (it == m_watches.end())
        return;
    for (auto holder = it->holders.cbegin(); holder != it->holders.cend(); ++holder) {
        if (auto sub = m_bySubscriber.find(holder.key()); sub != m_bySubscriber.end())
            sub->remove(wd);
    }
    m_watches.erase(it);
}

void InotifyHub::readEvents() {
    QList<InotifyEvent> events;
    bool overflowed = false;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event)) + raw->len;
            if (raw->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            InotifyEvent event;
            event.wd = raw->wd;
            event.mask = raw->mask;
            if (raw->len > 0)
                event.name = QByteArray(raw->name); // the kernel pads the name with NULs
            events.append(std::move(event));
        }
    }

    // Group by subscriber first: a handler may add or remove watches, or destroy subscribers.
    QList<InotifySubscriber*> order;
    QHash<InotifySubscriber*, QList<InotifyEvent>> bySubscriber;
    QList<int> ignored;
    for (const InotifyEvent& event : std::as_const(events)) {
        const auto watch = m_watches.constFind(event.wd);
        if (watch == m_watches.cend())
            continue;
        for (auto holder = watch->holders.cbegin(); holder != watch->holders.cend(); ++holder) {
            if (!(event.mask & (holder.value() | alwaysDelivered)))
                continue;
            if (!bySubscriber.contains(holder.key()))
                order.append(holder.key());
            bySubscriber[holder.key()].append(event);
        }
        if (event.mask & IN_IGNORED)
            ignored.append(event.wd);
    }
    // The kernel has removed these watches already.
    for (const int wd : std::as_const(ignored))
        dropWatch(wd);
    if (overflowed) {
        for (auto it = m_serials.cbegin(); it != m_serials.cend(); ++it) {
            if (!bySubscriber.contains(it.key()))
                order.append(it.key());
        }
    }

    QList<std::pair<InotifySubscriber*, quint64>> calls;
    for (InotifySubscriber* subscriber : std::as_const(order))
        calls.append({subscriber, m_serials.value(subscriber)});
    for (const auto& [subscriber, serial] : std::as_const(calls)) {
        // A subscriber that went away during an earlier handler of this batch is skipped, even
        // when a new one now lives at the same address.
        if (serial == 0 || m_serials.value(subscriber) != serial)
            continue;
        subscriber->inotifyEvents(bySubscriber.value(subscriber), overflowed);
    }
}

} // namespace quorvel
