#include "system/DirectoryWatcher.h"

#include "system/AgentFilePool.h"
#include "system/StartTask.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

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
    : InotifyWatcher(latency, std::move(handler), parent)
    , m_path(QDir::cleanPath(path))
    , m_maxDepth(maxDepth) {
    if (!(m_running = watchFolder(m_path, 0)))
        return;
    if (m_maxDepth == 0) {
        m_ready = true;
        return;
    }
    // A big tree takes a while to list: not on the main thread. A folder made meanwhile reports
    // itself to its parent's watch once that is in; one made before is in the listing.
    QFuture<Folders> listing = QtConcurrent::run(
        &agentFilePool(), [path = m_path, maxDepth = m_maxDepth] { return listTree(path, 0, maxDepth); });
    startTask(this, "list the watched folders", std::move(listing), [this](const Folders& folders) {
        if (m_running)
            watchListed(folders);
        m_ready = true;
        emit ready();
    });
}

DirectoryWatcher::Folders DirectoryWatcher::listTree(const QString& directory, int depth, int maxDepth) {
    Folders folders;
    if (maxDepth != unlimitedDepth && depth >= maxDepth)
        return folders;
    for (const QString& child : subfolders(directory)) {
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

DirectoryWatcher::~DirectoryWatcher() = default;

void DirectoryWatcher::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_directories.clear();
    m_watched.clear();
    stopWatching();
}

bool DirectoryWatcher::watchFolder(const QString& directory, int depth) {
    // The root may be a symbolic link to the real folder; links below it are not followed.
    const int wd = addWatch(directory, depth == 0 ? treeMask : (treeMask | IN_DONT_FOLLOW));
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
    const QString prefix = directory + QLatin1Char('/');
    for (auto it = m_directories.begin(); it != m_directories.end();) {
        if (it->first == directory || it->first.startsWith(prefix)) {
            removeWatch(it.key());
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
    if (changed)
        noteChange();
}

} // namespace quorvel
