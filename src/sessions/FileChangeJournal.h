#pragma once

#include "system/InotifyHub.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

namespace quorvel {

// What the journal knew at one moment: a plain value the refresh computation can read on any
// thread. Sequences only grow; a stamp taken under a view of sequence s stays true for as long
// as no change is recorded after s.
struct ChangeJournalView {
    quint64 sequence = 0;
    quint64 resetSequence = 0;               // changes up to here may have been missed
    QHash<QByteArray, quint64> watchedSince; // folder → sequence its watch began
    QHash<QByteArray, quint64> changed;      // folder + "/" + entry name → sequence of its last change

    // Whether the entry `path` of `folder` is known to be untouched since `since`.
    bool unchangedSince(const QByteArray& folder, const QByteArray& path, quint64 since) const {
        if (since == 0 || resetSequence > since)
            return false;
        const auto watched = watchedSince.constFind(folder);
        if (watched == watchedSince.constEnd() || *watched > since)
            return false;
        const auto change = changed.constFind(path);
        return change == changed.constEnd() || *change <= since;
    }
};

// A refresh computation's use of the journal: the view it may trust, and the folders it relied
// on, which the monitor then watches.
struct ChangeJournalUse {
    const ChangeJournalView* view = nullptr;
    QSet<QByteArray> folders;
};

// Records which entries of a set of folders changed, from the process's shared inotify instance,
// so the session readers can skip looking at files nothing has touched. Anything it cannot vouch
// for (a folder not watched, a lost event) counts as changed. Main thread only.
class FileChangeJournal : private InotifySubscriber {
public:
    FileChangeJournal() = default;
    ~FileChangeJournal() override;
    FileChangeJournal(const FileChangeJournal&) = delete;
    FileChangeJournal& operator=(const FileChangeJournal&) = delete;

    // Starts watching the folders not watched yet (those that exist).
    void watchFolders(const QSet<QByteArray>& folders);
    const ChangeJournalView& view() const { return m_view; }

private:
    void inotifyEvents(const QList<InotifyEvent>& events, bool overflowed) override;

    ChangeJournalView m_view;
    QHash<int, QByteArray> m_folderByWatch;
    QHash<QByteArray, int> m_watchByFolder;
    QSet<QByteArray> m_refused; // folders the kernel would not watch; asked again only when new
};

} // namespace quorvel
