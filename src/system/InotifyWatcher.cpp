#include "system/InotifyWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cmath>

namespace quorvel {

InotifyWatcher::InotifyWatcher(double latency, std::function<void()> handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler)) {
    m_latency.setSingleShot(true);
    m_latency.setInterval(std::max(0, int(std::lround(latency * 1000.0))));
    connect(&m_latency, &QTimer::timeout, this, &InotifyWatcher::deliver);
}

InotifyWatcher::~InotifyWatcher() {
    if (InotifyHub* hub = InotifyHub::existing())
        hub->unsubscribe(this);
}

int InotifyWatcher::addWatch(const QString& path, uint32_t mask) {
    InotifyHub* hub = InotifyHub::instance();
    return hub ? hub->addWatch(this, path, mask) : -1;
}

void InotifyWatcher::removeWatch(int wd) {
    if (InotifyHub* hub = InotifyHub::existing())
        hub->removeWatch(this, wd);
}

void InotifyWatcher::stopWatching() {
    m_latency.stop();
    if (InotifyHub* hub = InotifyHub::existing())
        hub->unsubscribe(this);
}

void InotifyWatcher::noteChange() {
    if (!m_latency.isActive())
        m_latency.start();
}

QStringList InotifyWatcher::subfolders(const QString& directory) {
    QStringList folders;
    QDirIterator it(directory, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString child = it.next();
        if (!it.fileInfo().isSymLink())
            folders.append(child);
    }
    return folders;
}

void InotifyWatcher::deliver() {
    // Scheduled rather than called here, so that a stop after this point still lets it run.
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
