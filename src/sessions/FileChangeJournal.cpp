#include "sessions/FileChangeJournal.h"

#include <QFile>

#include <sys/inotify.h>

namespace quorvel {

namespace {

constexpr uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FileChangeJournal::~FileChangeJournal() {
    if (InotifyHub* hub = InotifyHub::existing())
        hub->unsubscribe(this);
}

void FileChangeJournal::watchFolders(const QSet<QByteArray>& folders) {
    InotifyHub* hub = nullptr;
    for (const QByteArray& folder : folders) {
        if (m_view.watchedSince.contains(folder) || m_refused.contains(folder))
            continue;
        if (!hub)
            hub = InotifyHub::instance();
        if (!hub)
            return;
        const int wd = hub->addWatch(this, QFile::decodeName(folder), kMask);
        if (wd < 0) {
            m_refused.insert(folder);
            continue;
        }
        // The watch counts from a new sequence: stamps taken before it are not vouched for.
        m_folderByWatch.insert(wd, folder);
        m_watchByFolder.insert(folder, wd);
        m_view.watchedSince.insert(folder, ++m_view.sequence);
    }
}

void FileChangeJournal::inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) {
    if (overflowed)
        m_view.resetSequence = ++m_view.sequence;
    for (const InotifyEvent& event : events) {
        const auto folder = m_folderByWatch.constFind(event.wd);
        if (folder == m_folderByWatch.constEnd())
            continue;
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            // The folder itself is gone: nothing in it is vouched for any more.
            const QByteArray path = *folder;
            if (m_watchByFolder.value(path, -1) == event.wd) {
                m_view.watchedSince.remove(path);
                m_watchByFolder.remove(path);
            }
            m_refused.remove(path);
            if (event.mask & IN_IGNORED)
                m_folderByWatch.remove(event.wd);
            ++m_view.sequence;
            continue;
        }
        if (!event.name.isEmpty())
            m_view.changed.insert(*folder + '/' + event.name, ++m_view.sequence);
    }
}

} // namespace quorvel
