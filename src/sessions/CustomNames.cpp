#include "sessions/CustomNames.h"

#include "model/SessionKey.h"

#include <algorithm>
#include <functional>

namespace quorvel {

namespace {

bool isSessionKey(const QString& text) {
    return parseSessionKey(text).has_value();
}

} // namespace

QList<AgentSession> applyCustomNameOverrides(QList<AgentSession> sessions,
                                             const QHash<QString, QString>& customNameOverrides) {
    if (customNameOverrides.isEmpty())
        return sessions;
    for (AgentSession& session : sessions) {
        const auto found = customNameOverrides.constFind(sessionKey(session));
        if (found != customNameOverrides.constEnd())
            session.customName = *found;
    }
    return sessions;
}

QHash<QString, QSet<QString>> groupSessionsById(const QList<AgentSession>& sessions) {
    QHash<QString, QSet<QString>> keysById;
    for (const AgentSession& session : sessions)
        keysById[session.id].insert(sessionKey(session));
    return keysById;
}

bool migrateLegacyKeySet(QSet<QString>& keys, const QHash<QString, QSet<QString>>& keysById) {
    bool changed = false;
    const QSet<QString> entries = keys;
    for (const QString& entry : entries) {
        if (isSessionKey(entry))
            continue;
        keys.remove(entry);
        const auto found = keysById.constFind(entry);
        if (found != keysById.constEnd() && !found->isEmpty()) {
            keys.unite(*found);
            changed = true;
        } else {
            keys.insert(entry);
        }
    }
    return changed;
}

QHash<QString, QString> migrateLegacyCustomNames(const QHash<QString, QString>& names,
                                                 const QHash<QString, QSet<QString>>& keysById) {
    QHash<QString, QString> migrated;
    // Keys that were session keys already win over names carried over from a bare identifier,
    // so a name the user gave later is not replaced by an older one.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (isSessionKey(it.key()))
            migrated.insert(it.key(), it.value());
    }
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (isSessionKey(it.key()))
            continue;
        const auto found = keysById.constFind(it.key());
        if (found == keysById.constEnd() || found->isEmpty()) {
            migrated.insert(it.key(), it.value());
            continue;
        }
        for (const QString& key : *found) {
            if (!migrated.contains(key))
                migrated.insert(key, it.value());
        }
    }
    return migrated;
}

void migrateLegacySessionKeys(const QList<AgentSession>& sessions, QSet<QString>& dismissedSessionIds,
                              QSet<QString>& pinnedSessionIds, QHash<QString, QString>& customNameOverrides,
                              bool& hasCompletedLegacyMigration) {
    if (hasCompletedLegacyMigration)
        return;
    // With no bare identifier left (the usual case) there is nothing to carry over, and the
    // sessions need not be grouped for it.
    const bool anyLegacy =
        std::any_of(dismissedSessionIds.cbegin(), dismissedSessionIds.cend(), std::not_fn(isSessionKey)) ||
        std::any_of(pinnedSessionIds.cbegin(), pinnedSessionIds.cend(), std::not_fn(isSessionKey)) ||
        std::any_of(customNameOverrides.keyBegin(), customNameOverrides.keyEnd(), std::not_fn(isSessionKey));
    if (!anyLegacy) {
        hasCompletedLegacyMigration = true;
        return;
    }
    const auto keysById = groupSessionsById(sessions);
    const bool dismissedChanged = migrateLegacyKeySet(dismissedSessionIds, keysById);
    const bool pinnedChanged = migrateLegacyKeySet(pinnedSessionIds, keysById);
    QHash<QString, QString> names = migrateLegacyCustomNames(customNameOverrides, keysById);
    const bool namesChanged = names != customNameOverrides;
    if (namesChanged)
        customNameOverrides = std::move(names);

    auto allKeys = [](const auto& keys) {
        return std::all_of(keys.begin(), keys.end(), [](const QString& key) { return isSessionKey(key); });
    };
    if (!allKeys(dismissedSessionIds) || !allKeys(pinnedSessionIds) || !allKeys(customNameOverrides.keys()))
        return;
    if (!dismissedChanged && !pinnedChanged && !namesChanged)
        hasCompletedLegacyMigration = true;
}

} // namespace quorvel
