#pragma once

#include "system/InotifyWatcher.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

// Watches a directory tree (subfolders made later included) and calls a handler on the main
// thread when anything in it changes. With a depth limit only the folders down to that depth are
// watched (1: the folder and its direct subfolders): a change deeper down is not seen, and no
// folder below the limit is ever listed. The folder itself is watched from construction; the
// folders below it are listed off the main thread and watched when that listing is in (`ready`). Changes are
// coalesced: the first change starts a wait of `latency` seconds, after which one handler call is scheduled
// for everything that happened meanwhile. Changes made before the watcher was created are not reported.
//
// A watcher whose directory cannot be watched (missing, unreadable) is inert. `stop` ends the
// watch for good; a handler call already scheduled still runs once. Destroying the watcher
// stops it and drops any scheduled call. Every watcher shares the process's one inotify
// instance. Main thread only.
class DirectoryWatcher : public InotifyWatcher {
    Q_OBJECT
public:
    static constexpr int unlimitedDepth = -1;

    DirectoryWatcher(const QString& path, double latency, std::function<void()> handler,
                     QObject* parent = nullptr);
    DirectoryWatcher(const QString& path, double latency, int maxDepth, std::function<void()> handler,
                     QObject* parent = nullptr);
    ~DirectoryWatcher() override;

    void stop();
    // True from a successful start until `stop`.
    bool isRunning() const { return m_running; }
    // True once the folders below the watched one are watched too.
    bool isReady() const { return m_ready; }
    QString path() const { return m_path; }

signals:
    void ready();

private:
    using Folders = QList<std::pair<QString, int>>; // path, depth
    // The folders below `directory` (at `depth`) down to the depth limit; any thread.
    static Folders listTree(const QString& directory, int depth, int maxDepth);
    void inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) override;
    bool watchFolder(const QString& directory, int depth);
    bool watchTree(const QString& directory, int depth);
    void watchListed(const Folders& folders);
    void unwatchTree(const QString& directory);

    QString m_path;
    int m_maxDepth = unlimitedDepth;
    bool m_running = false;
    bool m_ready = false;
    QHash<int, std::pair<QString, int>> m_directories; // watch descriptor → folder path, depth
    QSet<QString> m_watched;
};

} // namespace quorvel
