#pragma once

#include "system/InotifyWatcher.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorvel {

// Watches what git changes in a working copy's git folder when the user commits, checks out,
// stages, fetches or pulls, and calls a handler on the main thread once per burst (the first
// change starts a wait of `latency` seconds). The folders are the ones git names for the working
// copy ("git rev-parse --absolute-git-dir" and "--git-common-dir"): for a worktree, whose ".git"
// is a file, its own folder under the main repository plus the shared refs, HEAD and
// packed-refs. Object files are never watched (they are many and change only with the refs that
// name them); lock files are ignored. Watching starts once git has named the folders; nothing
// else runs git. Main thread only.
class GitFolderWatcher : public InotifyWatcher {
    Q_OBJECT
public:
    GitFolderWatcher(const QString& workingDirectory, double latency, std::function<void()> handler,
                     QObject* parent = nullptr);
    ~GitFolderWatcher() override;

    // Ends the watch for good; a handler call already scheduled still runs once.
    void stop();
    QString workingDirectory() const { return m_workingDirectory; }
    // The folders git named (empty until it answered, or when it is not a git working copy).
    QString gitDirectory() const { return m_gitDirectory; }
    QString commonDirectory() const { return m_commonDirectory; }
    bool isWatching() const { return !m_watches.isEmpty(); }

signals:
    // Git named the folders and they are watched (or could not be: then isWatching() is false).
    void ready();

private:
    enum class Scope {
        // Every entry of the folder itself (HEAD, index, FETCH_HEAD, ...), not its subfolders.
        folder,
        // Only HEAD and packed-refs (the common folder seen from a worktree).
        sharedFiles,
        // The whole tree, folders made later included.
        tree,
    };

    QCoro::Task<void> resolveAndWatch(QString workingDirectory);
    void watch(const QString& path, Scope scope);
    void inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) override;
    bool counts(Scope scope, const QByteArray& name) const;

    QString m_workingDirectory;
    bool m_stopped = false;
    QString m_gitDirectory;
    QString m_commonDirectory;
    struct Watch {
        QString path;
        Scope scope;
    };
    QHash<int, Watch> m_watches; // watch descriptor → what it covers
};

} // namespace quorvel
