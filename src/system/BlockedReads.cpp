#include "system/BlockedReads.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <optional>

namespace quorvel::BlockedReads {

namespace {

struct Running {
    QByteArray path;
    qint64 startedMs = 0;
};

struct Status {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Status&) const = default;
};

struct PassedOver {
    quint64 stuckCall = 0;    // the abandoned call
    bool returned = false;    // it has since come back
    std::optional<Status> at; // the file's status when its call was abandoned, when known
};

// Never destroyed: threads blocked in a call may still leave it while the process exits.
struct Registry {
    QMutex mutex;
    QElapsedTimer clock;
    quint64 lastId = 0;
    QHash<quint64, Running> running;
    QHash<quint64, Status> statusOf; // calls that read their file's status
    QHash<QByteArray, PassedOver> passedOver;
    std::function<void(const QByteArray&)> hook;
    std::atomic<bool> stopped{false};
    std::atomic<bool> hooked{false};

    Registry() { clock.start(); }
};

Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

Call::Call(const QByteArray& path)
    : m_path(path) {
    Registry& r = registry();
    if (r.stopped.load(std::memory_order_relaxed)) {
        m_refused = true;
        return;
    }
    std::function<void(const QByteArray&)> hook;
    {
        QMutexLocker lock(&r.mutex);
        if (const auto it = r.passedOver.find(path); it != r.passedOver.end()) {
            if (!it->returned) {
                m_refused = true;
                return;
            }
            // Back, but nothing known to compare with: try it again.
            if (!it->at)
                r.passedOver.erase(it);
        }
        m_id = ++r.lastId;
        r.running.insert(m_id, Running{path, r.clock.elapsed()});
        if (r.hooked.load(std::memory_order_relaxed))
            hook = r.hook;
    }
    if (hook)
        hook(path);
}

Call::~Call() {
    if (m_id == 0)
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.running.remove(m_id);
    r.statusOf.remove(m_id);
    if (const auto it = r.passedOver.find(m_path); it != r.passedOver.end() && it->stuckCall == m_id)
        it->returned = true;
}

bool Call::admit(quint64 device, quint64 inode, qint64 size, qint64 modifiedNs) {
    const Status status{device, inode, size, modifiedNs};
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (m_id != 0)
        r.statusOf.insert(m_id, status);
    const auto it = r.passedOver.find(m_path);
    if (it == r.passedOver.end() || it->stuckCall == m_id)
        return true;
    if (it->returned && it->at == status)
        return false;
    r.passedOver.erase(it);
    return true;
}

QList<QByteArray> abandonCallsOlderThan(std::chrono::milliseconds age) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const qint64 now = r.clock.elapsed();
    QList<QByteArray> paths;
    for (auto it = r.running.cbegin(); it != r.running.cend(); ++it) {
        if (now - it->startedMs < age.count())
            continue;
        PassedOver& entry = r.passedOver[it->path];
        if (entry.stuckCall == it.key())
            continue; // abandoned before
        entry.stuckCall = it.key();
        entry.returned = false;
        const auto status = r.statusOf.constFind(it.key());
        entry.at = status == r.statusOf.cend() ? std::nullopt : std::optional(*status);
        paths.append(it->path);
    }
    return paths;
}

bool isPassedOver(const QByteArray& path) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.passedOver.constFind(path);
    return it != r.passedOver.cend() && !it->returned;
}

void stopAll() {
    registry().stopped.store(true);
}

void resumeAll() {
    registry().stopped.store(false);
}

bool stopped() {
    return registry().stopped.load();
}

void setCallHookForTesting(std::function<void(const QByteArray&)> hook) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.hooked.store(bool(hook));
    r.hook = std::move(hook);
}

void resetForTesting() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.passedOver.clear();
}

} // namespace quorvel::BlockedReads
