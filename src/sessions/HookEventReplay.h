#pragma once

#include "model/HookEvent.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The text a hook event is kept under: "<provider>:<normalised session id>" ("claude" when the
// line names no provider); none for an event without an identifier (an orphan).
std::optional<QString> hookEventKeyText(const HookEvent& event);

// What the events file says at start: the newest event of every session and the orphans still
// kept, as reading the file from its beginning would leave them.
struct HookEventReplay {
    QHash<QString, HookEvent> events; // under hookEventKeyText
    QList<HookEvent> orphans;         // oldest first
    quint64 end = 0;                  // offset just past the last complete line
    quint64 inode = 0;
    bool read = false; // the file could be opened
};

// Reads the events file from its end back to its start, decoding only the newest line of each
// session (and the orphans that can still be kept: at most `orphanLimit`, none older than
// `orphanWindow` seconds before `now`); every other line costs a look at its session fields.
// A line that fails to decode does not hide an older one of the same session. Any thread.
HookEventReplay replayHookEvents(const QString& path, qint64 now, int orphanLimit, qint64 orphanWindow);

} // namespace quorvel
