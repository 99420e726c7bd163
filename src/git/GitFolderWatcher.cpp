#include "git/GitFolderWatcher.h"

#include "git/GitCommand.h"
#include "system/StartTask.h"

#include <QDir>
#include <QFile>

#include <sys/inotify.h>

namespace quorvel {

namespace {

constexpr uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

GitFolderWatcher::GitFolderWatcher(const QString& workingDirectory, double latency,
                                   std::function<void()> handler, QObject* parent)
    : InotifyWatcher(latency, std::move(handler), parent)
    , m_workingDirectory(workingDirectory) {
    startTask(this, "watch git's folder", resolveAndWatch(workingDirectory));
}

GitFolderWatcher::~GitFolderWatcher() = default;

void GitFolderWatcher::stop() {
    m_stopped = true;
    m_watches.clear();
    stopWatching();
}

QCoro::Task<void> GitFolderWatcher::resolveAndWatch(QString workingDirectory) {
    QPointer<GitFolderWatcher> self(this);
    const QStringList arguments{QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir"),
                                QStringLiteral("--git-common-dir")};
    const std::optional<QString> output = co_await gitcommand::queryText(workingDirectory, arguments);
    if (!self || m_stopped)
        co_return;
    const QStringList lines = output ? output->split(QLatin1Char('\n')) : QStringList();
    if (lines.size() == 2) {
        m_gitDirectory = QDir::cleanPath(lines.at(0).trimmed());
        // The common folder may be given relative to the working copy.
        m_commonDirectory = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(lines.at(1).trimmed()));
        watch(m_gitDirectory, Scope::folder);
        if (m_commonDirectory != m_gitDirectory)
            watch(m_commonDirectory, Scope::sharedFiles);
        watch(m_commonDirectory + QStringLiteral("/refs"), Scope::tree);
    }
    emit ready();
}

void GitFolderWatcher::watch(const QString& path, Scope scope) {
    const int wd = addWatch(path, kMask | IN_DONT_FOLLOW);
    if (wd < 0)
        return;
    m_watches.insert(wd, Watch{path, scope});
    if (scope != Scope::tree)
        return;
    // A folder made while this walk runs reports itself to its parent's watch, added above.
    for (const QString& child : subfolders(path))
        watch(child, Scope::tree);
}

bool GitFolderWatcher::counts(Scope scope, const QByteArray& name) const {
    if (name.endsWith(".lock"))
        return false;
    switch (scope) {
    case Scope::folder:
        // The folder's own subfolders (objects, logs, hooks) change only along with its files.
        return true;
    case Scope::sharedFiles:
        return name == "HEAD" || name == "packed-refs";
    case Scope::tree:
        return true;
    }
    return true;
}

void GitFolderWatcher::inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) {
    if (m_stopped)
        return;
    bool changed = overflowed;
    for (const InotifyEvent& event : events) {
        if (event.mask & IN_IGNORED) {
            m_watches.remove(event.wd);
            continue;
        }
        const auto found = m_watches.constFind(event.wd);
        if (found == m_watches.cend())
            continue;
        const Watch watched = *found;
        if (event.name.isEmpty()) {
            changed = true; // the folder itself went away or moved
            continue;
        }
        if (event.mask & IN_ISDIR) {
            if (watched.scope == Scope::tree && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
                watch(watched.path + QLatin1Char('/') + QFile::decodeName(event.name), Scope::tree);
                changed = true;
            }
            continue;
        }
        if (counts(watched.scope, event.name))
            changed = true;
    }
    if (changed)
        noteChange();
}

} // namespace quorvel
