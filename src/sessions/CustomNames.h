#pragma once

#include "model/AgentSession.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace quorvel {

// The user's names, stored under session keys, given to the sessions just read. A session
// without an entry keeps the name it has.
QList<AgentSession> applyCustomNameOverrides(QList<AgentSession> sessions,
                                             const QHash<QString, QString>& customNameOverrides);

// Session identifier → the session keys of the sessions with that identifier (one per agent).
QHash<QString, QSet<QString>> groupSessionsById(const QList<AgentSession>& sessions);

// Entries stored as bare session identifiers, from before keys named the agent, become the keys
// of the sessions with that identifier; an identifier no current session has stays as it is.
void migrateLegacySessionKeys(const QList<AgentSession>& sessions, QSet<QString>& dismissedSessionIds,
                              QSet<QString>& pinnedSessionIds, QHash<QString, QString>& customNameOverrides,
                              bool& hasCompletedLegacyMigration);
bool migrateLegacyKeySet(QSet<QString>& keys, const QHash<QString, QSet<QString>>& keysById);
QHash<QString, QString> migrateLegacyCustomNames(const QHash<QString, QString>& names,
                                                 const QHash<QString, QSet<QString>>& keysById);

} // namespace quorvel
