#include "sessions/ClaudeSessionStore.h"

#include "model/SessionKey.h"
#include "sessions/AgentFileText.h"
#include "sessions/CustomNames.h"
#include "sessions/SessionAge.h"
#include "sessions/SessionTitles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

namespace {

constexpr qsizetype kGuardSize = 64;

bool readInteger(const QJsonValue& value, qint64* out) {
    if (!value.isDouble())
        return false;
    const qint64 integer = value.toInteger();
    if (double(integer) != value.toDouble())
        return false;
    *out = integer;
    return true;
}

void takeLines(QByteArrayView bytes, QList<HistoryEntry>& winners, QHash<QString, qsizetype>& indexById) {
    forEachLine(bytes, [&](QByteArrayView line) {
        auto entry = HistoryEntry::fromJson(line);
        // An identifier that cannot name a file would lead the transcript lookups astray.
        if (!entry || !isSafePathComponent(entry->sessionId))
            return true;
        const auto found = indexById.constFind(entry->sessionId);
        if (found == indexById.constEnd()) {
            indexById.insert(entry->sessionId, winners.size());
            winners.append(std::move(*entry));
        } else if (entry->timestamp > winners.at(*found).timestamp) {
            // The newest prompt wins; of equal times the first one read stays.
            winners[*found] = std::move(*entry);
        }
        return true;
    });
}

void resetCache(ClaudeStoreCache& cache) {
    cache = ClaudeStoreCache{{}, 0, {}, {}, false, {}, {}, std::move(cache.titleMisses)};
}

// Brings the cache up to date with the history file; false when the file cannot be read.
bool updateHistory(const QString& path, ClaudeStoreCache& cache) {
    const auto stamp = fileStamp(path);
    if (!stamp) {
        resetCache(cache);
        return false;
    }
    if (cache.historyStamp && *cache.historyStamp == *stamp)
        return true;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        resetCache(cache);
        return false;
    }
    // Go on from the last complete line only when the file is the same one, grown, with the
    // bytes before that point still in place; anything else is read from the start.
    bool append = cache.historyStamp && cache.historyStamp->device == stamp->device &&
                  cache.historyStamp->inode == stamp->inode && stamp->size >= cache.consumed &&
                  cache.consumed > 0;
    if (append) {
        const qint64 guardStart = cache.consumed - cache.guard.size();
        append = file.seek(guardStart) && file.read(cache.guard.size()) == cache.guard;
    }
    if (!append) {
        resetCache(cache);
        file.seek(0);
    }
    const QByteArray bytes = file.readAll();
    const qsizetype lastBreak = bytes.lastIndexOf('\n');
    const QByteArrayView complete = QByteArrayView(bytes).first(lastBreak + 1);
    if (!cache.invalidUtf8 && !isValidUtf8(complete))
        cache.invalidUtf8 = true;
    if (!cache.invalidUtf8)
        takeLines(complete, cache.winners, cache.indexById);
    cache.consumed += complete.size();
    cache.guard = (cache.guard + complete.toByteArray()).right(kGuardSize);
    cache.tail = bytes.mid(lastBreak + 1);
    cache.historyStamp = stamp;
    return true;
}

struct TitleLookup {
    const QString& home;
    QHash<QString, FileStamp>& misses;

    // Runs `load` unless the file gave nothing before and is unchanged since.
    template <typename Load>
    std::optional<QString> operator()(const QString& path, const std::optional<FileStamp>& stamp, Load load) {
        if (!stamp) {
            misses.remove(path);
            return std::nullopt;
        }
        const auto miss = misses.constFind(path);
        if (miss != misses.constEnd() && *miss == *stamp)
            return std::nullopt;
        auto title = load();
        if (title)
            misses.remove(path);
        else
            misses.insert(path, *stamp);
        return title;
    }
};

} // namespace

std::optional<HistoryEntry> HistoryEntry::fromJson(QByteArrayView line) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue display = object.value(QLatin1String("display"));
    const QJsonValue timestamp = object.value(QLatin1String("timestamp"));
    const QJsonValue project = object.value(QLatin1String("project"));
    const QJsonValue sessionId = object.value(QLatin1String("sessionId"));
    const QJsonValue name = object.value(QLatin1String("name"));
    HistoryEntry entry;
    if (!display.isString() || !readInteger(timestamp, &entry.timestamp) || !project.isString() ||
        !sessionId.isString())
        return std::nullopt;
    if (!name.isUndefined() && !name.isNull()) {
        if (!name.isString())
            return std::nullopt;
        entry.name = name.toString();
    }
    entry.display = display.toString();
    entry.project = project.toString();
    entry.sessionId = sessionId.toString();
    return entry;
}

std::optional<QString> claudeTranscriptFile(const QString& sessionId, const QString& projectPath,
                                            const QString& home) {
    if (!isSafePathComponent(sessionId))
        return std::nullopt;
    return home + QLatin1String("/.claude/projects/") + projectDirectoryName(projectPath) + QLatin1Char('/') +
           sessionId + QLatin1String(".jsonl");
}

std::optional<QDateTime> claudeTranscriptModificationDate(const QString& sessionId,
                                                          const QString& projectPath, const QString& home) {
    const auto path = claudeTranscriptFile(sessionId, projectPath, home);
    if (!path)
        return std::nullopt;
    const auto stamp = fileStamp(*path);
    if (!stamp)
        return std::nullopt;
    return stamp->modificationDate();
}

QList<AgentSession> loadClaudeSessions(const QHash<QString, QString>& customNameOverrides,
                                       QHash<QString, QString>& firstUserMessageCache,
                                       QHash<QString, QString>& sessionMemoryTitleCache,
                                       const QDateTime& refreshDate, double idleThresholdMinutes,
                                       double stalenessThresholdMinutes, const QString& home,
                                       ClaudeStoreCache* cache) {
    ClaudeStoreCache scratch;
    ClaudeStoreCache& state = cache ? *cache : scratch;
    if (!updateHistory(home + QLatin1String("/.claude/history.jsonl"), state))
        return {};

    QList<HistoryEntry> winners = state.winners;
    bool invalid = state.invalidUtf8;
    if (!state.tail.isEmpty()) {
        // The last line may still be being written; it counts now if it is whole, and is read
        // again with the rest of its line next time.
        if (!isValidUtf8(state.tail)) {
            invalid = true;
        } else {
            QHash<QString, qsizetype> indexById = state.indexById;
            takeLines(state.tail, winners, indexById);
        }
    }
    if (invalid)
        return {};

    TitleLookup lookup{home, state.titleMisses};
    QList<AgentSession> sessions;
    sessions.reserve(winners.size());
    for (const HistoryEntry& entry : std::as_const(winners)) {
        AgentSession session;
        session.id = entry.sessionId;
        session.projectPath = entry.project;
        session.displayText = entry.display;
        session.startedAt = QDateTime::fromMSecsSinceEpoch(entry.timestamp, Qt::UTC);
        const QString transcript = *claudeTranscriptFile(entry.sessionId, entry.project, home);
        const auto transcriptStamp = fileStamp(transcript);
        session.lastActive = transcriptStamp ? transcriptStamp->modificationDate() : session.startedAt;
        session.state =
            ageState(refreshDate, session.lastActive, idleThresholdMinutes, stalenessThresholdMinutes);
        session.provider = Provider::claude;
        session.customName = entry.name;

        const QString key = sessionKey(Provider::claude, session.id);
        if (const auto cached = sessionMemoryTitleCache.constFind(key);
            cached != sessionMemoryTitleCache.cend()) {
            session.sessionMemoryTitle = *cached;
        } else {
            const QString summary = transcript.chopped(6) + QLatin1String("/session-memory/summary.md");
            session.sessionMemoryTitle = lookup(summary, fileStamp(summary), [&] {
                return loadSessionMemoryTitle(session.id, session.projectPath, home);
            });
            if (session.sessionMemoryTitle)
                sessionMemoryTitleCache.insert(key, *session.sessionMemoryTitle);
        }
        if (const auto cached = firstUserMessageCache.constFind(key);
            cached != firstUserMessageCache.cend()) {
            session.firstUserMessage = *cached;
        } else {
            session.firstUserMessage = lookup(transcript, transcriptStamp, [&] {
                return loadFirstUserMessage(session.id, session.projectPath, home);
            });
            if (session.firstUserMessage)
                firstUserMessageCache.insert(key, *session.firstUserMessage);
        }
        sessions.append(std::move(session));
    }
    return applyCustomNameOverrides(std::move(sessions), customNameOverrides);
}

} // namespace quorvel
