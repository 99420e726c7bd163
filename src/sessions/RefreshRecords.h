#pragma once

#include "model/AgentSession.h"
#include "model/HookEvent.h"
#include "model/Project.h"
#include "sessions/ClaudeSessionStore.h"
#include "sessions/CodexSessionStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

// Everything one refresh computation needs, copied from the monitor on the main thread so the
// computation never touches the monitor itself.
struct RefreshInput {
    QSet<QString> dismissedSessionIds;
    QSet<QString> pinnedSessionIds;
    QHash<QString, QString> customNameOverrides;
    std::optional<QDateTime> recencyCutoffDate;
    double idleThresholdMinutes = 5.0;
    double stalenessThresholdMinutes = 120.0;
    QHash<QString, HookEvent> hookEvents; // under "<provider>:<normalised session id>"
    QList<HookEvent> orphanHookEvents;
    bool hasCompletedLegacyMigration = false;
    QHash<QString, QString> branchSnapshot; // workspace path key → branch
    QHash<QString, CodexSessionCacheEntry> codexSessionCache;
    QHash<QString, QString> firstUserMessageCache;
    QHash<QString, QString> sessionMemoryTitleCache;
    QDateTime refreshDate;
    // The user's home folder, read once for the whole computation.
    QString home;
    ClaudeStoreCache claudeStoreCache;
    ChangeJournalView journal;
    // The projects listed now: an unchanged project is handed back with their storage.
    QList<Project> previousProjects;
};

// What a computation hands back to the main thread.
struct RefreshOutput {
    QSet<QString> dismissedSessionIds;
    QSet<QString> pinnedSessionIds;
    QHash<QString, QString> customNameOverrides;
    bool hasCompletedLegacyMigration = false;
    QList<AgentSession> dismissedSessions;
    QList<AgentSession> pinnedSessions;
    QList<Project> projects;
    int totalProjectCount = 0;
    QHash<QString, CodexSessionCacheEntry> codexSessionCache;
    QHash<QString, QString> firstUserMessageCache;
    QHash<QString, QString> sessionMemoryTitleCache;
    QDateTime refreshDate;
    ClaudeStoreCache claudeStoreCache;
    QSet<QByteArray> journalFolders; // folders the readers relied on, to be watched
};

} // namespace quorvel
