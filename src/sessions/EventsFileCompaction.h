#pragma once

#include "model/HookEvent.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace quorvel {

// The events file rewritten to what it still has to say: the newest event of every session and
// the orphans kept, followed by the whole lines appended since the monitor last read it.
//
// Hook helpers append one line with one write, holding a shared lock (flock) on the file they
// opened, and only once they have checked that this file is still the one at the path (else they
// open the path again). The compaction takes an exclusive lock on the file without waiting: with
// it held no helper is between opening the file and its last write, so every line is in the file
// when its tail is copied, and the new file replaces it at the path before the lock is let go.
// A helper waiting for its lock on the old file then finds a different file at the path and
// writes there. No line is lost or written twice.
struct EventsFileCompaction {
    enum class Outcome {
        compacted,
        busy,     // a helper holds its lock: try again later
        replaced, // the file is not the one the monitor reads (replaced or cut meanwhile)
        failed    // could not be written; the file is as it was
    };
    Outcome outcome = Outcome::failed;
    quint64 inode = 0;  // of the new file
    quint64 offset = 0; // the monitor's read offset in the new file
    qint64 compactedSize = 0;
    QByteArray newLines; // the whole lines the monitor had not read yet (now before `offset`)
};

// The events as lines of the file: the newest of each session (oldest first), then the orphans.
QByteArray compactedEventLines(const QHash<QString, HookEvent>& events, const QList<HookEvent>& orphans);
// One event as one line, as the hook helper writes it (the session fields side by side).
QByteArray eventsFileLine(const HookEvent& event);

// Rewrites the file at `path` if it is still the file `inode` read up to `offset`. Any thread.
EventsFileCompaction compactEventsFile(const QString& path, quint64 inode, quint64 offset,
                                       const QByteArray& compacted);

} // namespace quorvel
