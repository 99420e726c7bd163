#include "system/FileWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/inotify.h>

namespace quorvel {

namespace {

uint32_t inotifyMask(FileWatcher::Events events) {
    uint32_t mask = 0;
    if (events & (FileWatcher::Write | FileWatcher::Extend))
        mask |= IN_MODIFY;
    if (events & (FileWatcher::Attribute | FileWatcher::Link))
        mask |= IN_ATTRIB;
    if (events & FileWatcher::Delete)
        mask |= IN_DELETE_SELF;
    if (events & FileWatcher::Rename)
        mask |= IN_MOVE_SELF;
    if (events & FileWatcher::Revoke)
        mask |= IN_UNMOUNT;
    return mask;
}

// Events on the parent folder that put a new file under the watched name.
constexpr uint32_t replacedMask = IN_CREATE | IN_MOVED_TO;

} // namespace

std::unique_ptr<FileWatcher> FileWatcher::create(const QString& path, Events eventMask,
                                                 std::function<void()> handler) {
    if (!InotifyHub::instance())
        return nullptr;
    std::unique_ptr<FileWatcher> watcher(new FileWatcher(path, inotifyMask(eventMask), std::move(handler)));
    if (!watcher->rearm())
        return nullptr; // nothing was added to the shared instance
    watcher->m_parentWd = InotifyHub::instance()->addWatch(watcher.get(), QFileInfo(path).absolutePath(),
                                                           replacedMask | IN_ONLYDIR);
    return watcher;
}

FileWatcher::FileWatcher(QString path, uint32_t mask, std::function<void()> handler)
    : m_path(std::move(path))
    , m_fileName(QFile::encodeName(QFileInfo(m_path).fileName()))
    , m_mask(mask)
    , m_handler(std::move(handler)) {}

FileWatcher::~FileWatcher() {
    if (InotifyHub* hub = InotifyHub::existing())
        hub->unsubscribe(this);
}

bool FileWatcher::rearm() {
    InotifyHub* hub = InotifyHub::instance();
    // inotify refuses an empty mask; the events that reach the handler are filtered below.
    const int wd = hub->addWatch(this, m_path, m_mask | IN_MODIFY);
    if (wd < 0)
        return false;
    if (m_fileWd >= 0 && m_fileWd != wd)
        hub->removeWatch(this, m_fileWd);
    m_fileWd = wd;
    return true;
}

void FileWatcher::inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) {
    bool changed = overflowed;
    for (const InotifyEvent& event : events) {
        if (event.wd == m_fileWd) {
            if (event.mask & m_mask)
                changed = true;
            if (event.mask & IN_IGNORED)
                m_fileWd = -1; // the file is gone; the parent watch brings it back
        } else if (event.wd == m_parentWd) {
            if (event.mask & IN_IGNORED)
                m_parentWd = -1;
            else if ((event.mask & replacedMask) && event.name == m_fileName && rearm())
                changed = true;
        }
    }
    if (!changed)
        return;
    // The handler may destroy this watcher: keep its own copy while it runs.
    const std::function<void()> handler = m_handler;
    if (handler)
        handler();
}

} // namespace quorvel
