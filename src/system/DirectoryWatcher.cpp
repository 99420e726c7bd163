#include "system/DirectoryWatcher.h"

#include "system/AgentFilePool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <sys/inotify.h>

namespace quorvel {

namespace {
constexpr uint32_t treeMask = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

DirectoryWatcher::DirectoryWatcher(const QString& path, double latency, std::function<void()> handler,
                                   QObject* parent)
    : DirectoryWatcher(path, latency, unlimitedDepth, std::move(handler), parent) {}

DirectoryWatcher::DirectoryWatcher(const QString& path, double latency, int maxDepth,
                                   std::function<void()> handler, QObject* parent)
    : QObject(parent)
    , m_path(QDir::cleanPath(path))
    , m_maxDepth(maxDepth)
    , m_handler(std::move(handler)) {
    m_latency.setSingleShot(true);
    m_latency.setInterval(std::max(0, int(std::lround(latency * 1000.0))));
    connect(&m_latency, &QTimer::timeout, this, &DirectoryWatcher::deliver);
    if (!InotifyHub::instance() || !(m_running = watchFolder(m_path, 0)))
        return;
    if (m_maxDepth == 0) {
        m_ready = true;
        return;
    }
    // A big tree takes a while to list: not on the main thread. A folder made meanwhile reports
    // itself to its parent's watch once that is in; one made before is in the listing.
    auto* listing = new QFutureWatcher<Folders>(this);
    connect(listing, &QFutureWatcherBase::finished, this, [this, listing] {
        listing->deleteLater();
        if (m_running)
            watchListed(listing->result());
        m_ready = true;
        emit ready();
    });
    listing->setFuture(QtConcurrent::run(
        &agentFilePool(), [path = m_path, maxDepth = m_maxDepth] { return listTree(path, 0, maxDepth); }));
}

DirectoryWatcher::Folders DirectoryWatcher::listTree(const QString& directory, int depth, int maxDepth) {
    Folders folders;
    if (maxDepth != unlimitedDepth && depth >= maxDepth)
        return folders;
    QDirIterator it(directory, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString child = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        folders.append({child, depth + 1});
        folders += listTree(child, depth + 1, maxDepth);
    }
    return folders;
}

void DirectoryWatcher::watchListed(const Folders& folders) {
    for (const auto& [folder, depth] : folders) {
        if (!m_watched.contains(folder))
            watchFolder(folder, depth);
    }
}

DirectoryWatcher::~DirectoryWatcher() {
    if (InotifyHub* hub = InotifyHub::existing())
        hub->unsubscribe(this);
}

void DirectoryWatcher::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_latency.stop();
    m_directories.clear();
    m_watched.clear();
    if (InotifyHub* hub = InotifyHub::existing())
        hub->unsubscribe(this);
}

bool DirectoryWatcher::watchFolder(const QString& directory, int depth) {
    InotifyHub* hub = InotifyHub::instance();
    // The root may be a symbolic link to the real folder; links below it are not followed.
    const int wd = hub->addWatch(this, directory, depth == 0 ? treeMask : (treeMask | IN_DONT_FOLLOW));
    if (wd < 0)
        return false;
    m_directories.insert(wd, {directory, depth});
    m_watched.insert(directory);
    return true;
}

bool DirectoryWatcher::watchTree(const QString& directory, int depth) {
    // A folder made while this walk runs reports itself to its parent's watch, added first.
    if (!watchFolder(directory, depth))
        return false;
    for (const auto& [folder, folderDepth] : listTree(directory, depth, m_maxDepth))
        watchFolder(folder, folderDepth);
    return true;
}

void DirectoryWatcher::unwatchTree(const QString& directory) {
    InotifyHub* hub = InotifyHub::existing();
    const QString prefix = directory + QLatin1Char('/');
    for (auto it = m_directories.begin(); it != m_directories.end();) {
        if (it->first == directory || it->first.startsWith(prefix)) {
            if (hub)
                hub->removeWatch(this, it.key());
            m_watched.remove(it->first);
            it = m_directories.erase(it);
        } else {
            ++it;
        }
    }
}

void DirectoryWatcher::inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) {
    if (!m_running)
        return;
    bool changed = overflowed;
    for (const InotifyEvent& event : events) {
        if (event.mask & IN_IGNORED) {
            if (const auto gone = m_directories.constFind(event.wd); gone != m_directories.cend())
                m_watched.remove(gone->first);
            m_directories.remove(event.wd);
            continue;
        }
        changed = true;
        if (!(event.mask & IN_ISDIR) || event.name.isEmpty())
            continue;
        const auto parent = m_directories.constFind(event.wd);
        if (parent == m_directories.cend())
            continue;
        const auto& [parentPath, parentDepth] = *parent;
        if (m_maxDepth != unlimitedDepth && parentDepth >= m_maxDepth)
            continue; // not watched below the limit
        const QString child = parentPath + QLatin1Char('/') + QFile::decodeName(event.name);
        const int childDepth = parentDepth + 1;
        if (event.mask & IN_MOVED_FROM)
            unwatchTree(child); // moved out, or renamed: IN_MOVED_TO below watches it again
        else if (event.mask & (IN_CREATE | IN_MOVED_TO))
            watchTree(child, childDepth);
    }
    if (changed && !m_latency.isActive())
        m_latency.start();
}

void DirectoryWatcher::deliver() {
    // Scheduled rather than called here, so that `stop` after this point still lets it run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const std::function<void()> handler = m_handler;
            if (handler)
                handler();
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
