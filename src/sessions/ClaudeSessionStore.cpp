#include "sessions/ClaudeSessionStore.h"

#include "model/SessionKey.h"
#include "sessions/AgentFileText.h"
#include "sessions/CustomNames.h"
#include "sessions/JsonLine.h"
#include "sessions/SessionAge.h"
#include "sessions/SessionTitles.h"
#include "system/RawFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <vector>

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

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// What choosing a session's newest line needs from one history line, read in place.
struct HistoryLineFacts {
    QByteArrayView key; // historySessionKey() of the identifier; may point into the line
    qint64 timestamp = 0;
    bool safe = false; // the identifier can name a file
};

// False when the line is not a history entry. `keyStorage` holds the key when it is not the
// identifier's bytes as written.
bool readHistoryLineFacts(QByteArrayView line, JsonLine& quick, QByteArray& keyStorage,
                          HistoryLineFacts& facts) {
    if (quick.read(line)) {
        using Kind = JsonLine::Kind;
        const JsonLine::Value sessionId = quick.value(QLatin1StringView("sessionId"));
        const JsonLine::Value timestamp = quick.value(QLatin1StringView("timestamp"));
        const JsonLine::Kind name = quick.value(QLatin1StringView("name")).kind;
        if (sessionId.kind == Kind::string && timestamp.kind == Kind::integer &&
            quick.value(QLatin1StringView("display")).kind == Kind::string &&
            quick.value(QLatin1StringView("project")).kind == Kind::string &&
            (name == Kind::absent || name == Kind::null || name == Kind::string)) {
            facts.timestamp = timestamp.integer;
            // Plain UTF-8 is its own key; escapes and a leading byte order mark (which decoding
            // drops) need the decoded text.
            if (!sessionId.escaped && !sessionId.raw.startsWith(kByteOrderMark)) {
                const QByteArrayView raw = sessionId.raw;
                facts.key = raw;
                facts.safe = !raw.isEmpty() && raw != QByteArrayView(".") && raw != QByteArrayView("..") &&
                             !raw.contains('/');
                return true;
            }
            const QString id = JsonLine::text(sessionId);
            keyStorage = historySessionKey(id);
            facts.key = keyStorage;
            facts.safe = isSafePathComponent(id);
            return true;
        }
    }
    const auto entry = HistoryEntry::fromFullJson(line);
    if (!entry)
        return false;
    facts.timestamp = entry->timestamp;
    keyStorage = historySessionKey(entry->sessionId);
    facts.key = keyStorage;
    facts.safe = isSafePathComponent(entry->sessionId);
    return true;
}

// The newest-line-per-session table being brought up to date. Only the identifier and time of
// each line are read as lines come in; the lines that win are decoded once each, in finish().
class NewestLines {
public:
    NewestLines(QList<HistoryEntry>& winners, QHash<QByteArray, qsizetype>& indexByKey)
        : m_winners(winners)
        , m_indexByKey(indexByKey)
        , m_wonLines(size_t(winners.size())) {}

    // Takes the history lines of `bytes`; they need not outlive the call.
    void take(QByteArrayView bytes) {
        forEachJsonLine(bytes, [this](QByteArrayView line) { return takeLine(line); });
    }

    void finish() {
        for (size_t i = 0; i < m_wonLines.size(); ++i) {
            if (m_wonLines[i].isNull())
                continue;
            if (auto entry = HistoryEntry::fromJson(m_wonLines[i]))
                m_winners[qsizetype(i)] = std::move(*entry);
        }
    }

private:
    bool takeLine(QByteArrayView line) {
        HistoryLineFacts facts;
        if (!readHistoryLineFacts(line, m_quick, m_keyStorage, facts))
            return false;
        // An identifier that cannot name a file would lead the transcript lookups astray.
        if (!facts.safe)
            return true;
        const auto found =
            m_indexByKey.constFind(QByteArray::fromRawData(facts.key.data(), facts.key.size()));
        if (found == m_indexByKey.constEnd()) {
            m_indexByKey.insert(facts.key.toByteArray(), m_winners.size());
            HistoryEntry placeholder;
            placeholder.timestamp = facts.timestamp;
            m_winners.append(std::move(placeholder));
            m_wonLines.emplace_back();
            keepLine(m_wonLines.back(), line);
        } else if (facts.timestamp > m_winners.at(*found).timestamp) {
            // The newest prompt wins; of equal times the first one read stays.
            m_winners[*found].timestamp = facts.timestamp;
            keepLine(m_wonLines[size_t(*found)], line);
        }
        return true;
    }

    // The bytes are read in pieces into one reused buffer, so a winning line is copied; into the
    // storage its slot already has, which nearly always fits.
    static void keepLine(QByteArray& kept, QByteArrayView line) {
        kept.resize(line.size());
        std::memcpy(kept.data(), line.data(), size_t(line.size()));
    }

    QList<HistoryEntry>& m_winners;
    QHash<QByteArray, qsizetype>& m_indexByKey;
    std::vector<QByteArray> m_wonLines; // the winning line of each slot won here, else null
    JsonLine m_quick;
    QByteArray m_keyStorage;
};

void takeLines(QByteArrayView bytes, QList<HistoryEntry>& winners, QHash<QByteArray, qsizetype>& indexByKey) {
    NewestLines table(winners, indexByKey);
    table.take(bytes);
    table.finish();
}

// Hands `complete` the file's bytes from its position on, in runs of whole lines (each ending
// with a line feed), and returns what follows the last line feed. The file goes through one
// buffer of a fixed size, grown only for a longer line: a buffer the size of the file is fresh
// memory the system must fault in page by page, which costs more than reading it.
QByteArray readCompleteLines(RawFile& file, const std::function<void(QByteArrayView)>& complete) {
    constexpr qsizetype kChunkSize = 128 * 1024;
    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    qsizetype held = 0; // bytes of a line begun in an earlier piece, at the buffer's start
    while (true) {
        if (held == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        // A read error ends the reading as the end of the file does: what was read counts.
        const qsizetype got = file.readInto(buffer.data() + held, buffer.size() - held);
        if (got <= 0)
            break;
        const QByteArrayView bytes = QByteArrayView(buffer).first(held + got);
        const qsizetype lastFeed = bytes.lastIndexOf('\n');
        if (lastFeed < 0) {
            held = bytes.size();
            continue;
        }
        complete(bytes.first(lastFeed + 1));
        held = bytes.size() - lastFeed - 1;
        std::memmove(buffer.data(), buffer.constData() + lastFeed + 1, size_t(held));
    }
    return buffer.first(held);
}

void resetCache(ClaudeStoreCache& cache) {
    ClaudeStoreCache fresh;
    fresh.titleMisses = std::move(cache.titleMisses);
    cache = std::move(fresh);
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

    RawFile file(path);
    if (!file.isOpen()) {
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
    NewestLines table(cache.winners, cache.indexByKey);
    cache.tail = readCompleteLines(file, [&](QByteArrayView complete) {
        table.take(complete);
        cache.consumed += complete.size();
        cache.guard =
            (cache.guard + complete.last(qMin(complete.size(), kGuardSize)).toByteArray()).right(kGuardSize);
    });
    table.finish();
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

QByteArray historySessionKey(const QString& sessionId) {
    QByteArray utf8 = sessionId.toUtf8();
    if (QString::fromUtf8(utf8) == sessionId)
        return utf8;
    // Lone surrogates (and a leading U+FEFF) do not come back from UTF-8: such an identifier is
    // known by its UTF-16 units, after a byte that UTF-8 text never holds.
    QByteArray units(1, '\xFF');
    units.append(reinterpret_cast<const char*>(sessionId.utf16()),
                 sessionId.size() * qsizetype(sizeof(char16_t)));
    return units;
}

QList<HistoryEntry> newestHistoryEntries(QByteArrayView bytes) {
    QList<HistoryEntry> winners;
    QHash<QByteArray, qsizetype> indexByKey;
    takeLines(bytes, winners, indexByKey);
    return winners;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(QByteArrayView line) {
    // The quick reader decides the common lines; anything it is unsure of goes to the full parser.
    JsonLine quick;
    if (quick.read(line)) {
        const JsonLine::Value display = quick.value(QLatin1StringView("display"));
        const JsonLine::Value timestamp = quick.value(QLatin1StringView("timestamp"));
        const JsonLine::Value project = quick.value(QLatin1StringView("project"));
        const JsonLine::Value sessionId = quick.value(QLatin1StringView("sessionId"));
        const JsonLine::Value name = quick.value(QLatin1StringView("name"));
        if (display.kind == JsonLine::Kind::string && timestamp.kind == JsonLine::Kind::integer &&
            project.kind == JsonLine::Kind::string && sessionId.kind == JsonLine::Kind::string &&
            (name.kind == JsonLine::Kind::absent || name.kind == JsonLine::Kind::null ||
             name.kind == JsonLine::Kind::string)) {
            HistoryEntry entry;
            entry.display = JsonLine::text(display);
            entry.timestamp = timestamp.integer;
            entry.project = JsonLine::text(project);
            entry.sessionId = JsonLine::text(sessionId);
            if (name.kind == JsonLine::Kind::string)
                entry.name = JsonLine::text(name);
            return entry;
        }
    }
    return fromFullJson(line);
}

std::optional<HistoryEntry> HistoryEntry::fromFullJson(QByteArrayView line) {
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
                                       ClaudeStoreCache* cache, ChangeJournalUse* journal,
                                       qsizetype roomAfter) {
    ClaudeStoreCache scratch;
    ClaudeStoreCache& state = cache ? *cache : scratch;
    if (!updateHistory(home + QLatin1String("/.claude/history.jsonl"), state))
        return {};

    QList<HistoryEntry> winners = state.winners;
    if (!state.tail.isEmpty()) {
        // The last line may still be being written; it counts now if it is whole, and is read
        // again with the rest of its line next time.
        QHash<QByteArray, qsizetype> indexByKey = state.indexByKey;
        takeLines(state.tail, winners, indexByKey);
    }

    TitleLookup lookup{home, state.titleMisses};
    QList<AgentSession> sessions;
    sessions.reserve(winners.size() + roomAfter);
    // Room for every session at once: each step of growth would move every entry made so far
    // into memory the system must fault in afresh.
    state.built.reserve(winners.size());
    ClaudeTranscriptFolders transcriptFolders(home);
    for (const HistoryEntry& entry : std::as_const(winners)) {
        // What depends only on the winning line is built once and kept while that line wins.
        ClaudeStoreCache::Built& built = state.built[entry.sessionId];
        if (!built.session || built.entry != entry) {
            built = ClaudeStoreCache::Built{};
            built.entry = entry;
            built.key = QLatin1String("claude:") + entry.sessionId;
            AgentSession session;
            session.id = entry.sessionId;
            session.projectPath = entry.project;
            session.displayText = entry.display;
            session.startedAt = QDateTime::fromMSecsSinceEpoch(entry.timestamp, Qt::UTC);
            session.lastActive = session.startedAt;
            session.provider = Provider::claude;
            session.customName = entry.name;
            built.session = std::move(session);
        }
        AgentSession& session = *built.session;
        // A long project path's folder is found on disk, so it is looked for again until found.
        if (built.transcriptPath.isEmpty()) {
            if (const auto file = transcriptFolders.file(entry.sessionId, entry.project)) {
                built.transcriptPath = *file;
                built.transcriptFile = QFile::encodeName(*file);
            }
        }
        // A session without a transcript folder stands on its history line alone.
        if (built.transcriptPath.isEmpty()) {
            session.state =
                ageState(refreshDate, session.lastActive, idleThresholdMinutes, stalenessThresholdMinutes);
            sessions.append(session);
            continue;
        }
        // A transcript nothing has touched since it was last looked at keeps its stamp.
        const QByteArray folder = built.transcriptFile.left(built.transcriptFile.lastIndexOf('/'));
        if (journal)
            journal->folders.insert(folder);
        const bool untouched =
            journal && journal->view && built.stampSequence &&
            journal->view->unchangedSince(folder, built.transcriptFile, built.stampSequence);
        // A transcript whose first message is still to be read is opened at once, and the open
        // file's status is its stamp: one system call fewer than asking for the status apart.
        const auto cachedFirstMessage = firstUserMessageCache.constFind(built.key);
        const bool readsFirstMessage =
            !session.firstUserMessage && cachedFirstMessage == firstUserMessageCache.cend();
        std::optional<RawFile> transcript;
        if (!untouched) {
            if (readsFirstMessage)
                transcript.emplace(built.transcriptFile);
            // A file refused for reading (a FIFO, no permission) still has a status.
            const auto stamp = transcript && transcript->isOpen()
                                   ? std::optional<FileStamp>(fileStamp(*transcript))
                                   : fileStamp(built.transcriptFile);
            if (stamp != built.transcriptStamp || built.stampSequence == 0) {
                built.transcriptStamp = stamp;
                session.lastActive = stamp ? stamp->modificationDate() : session.startedAt;
            }
        }
        built.stampSequence = journal && journal->view ? journal->view->sequence : 0;
        const std::optional<FileStamp>& transcriptStamp = built.transcriptStamp;
        session.state =
            ageState(refreshDate, session.lastActive, idleThresholdMinutes, stalenessThresholdMinutes);

        if (!session.sessionMemoryTitle) {
            const QByteArray sessionFolder = built.transcriptFile.chopped(6);
            if (const auto cached = sessionMemoryTitleCache.constFind(built.key);
                cached != sessionMemoryTitleCache.cend()) {
                session.sessionMemoryTitle = *cached;
            } else if (journal && journal->view && built.summaryAbsentSince &&
                       journal->view->unchangedSince(folder, sessionFolder, built.summaryAbsentSince)) {
                // The session's folder did not exist and nothing has made it since: no summary.
                built.summaryAbsentSince = journal->view->sequence;
            } else {
                built.summaryAbsentSince = 0;
                const QString summary =
                    built.transcriptPath.chopped(6) + QLatin1String("/session-memory/summary.md");
                // The files are read by the paths found above: looking for the folder again
                // would cost as much as reading a small file. Its stamp is the open file's.
                RawFile file(summary);
                const auto stamp = file.isOpen() ? std::optional<FileStamp>(fileStamp(file)) : std::nullopt;
                session.sessionMemoryTitle =
                    lookup(summary, stamp, [&] { return sessionMemoryTitleInFile(file); });
                if (session.sessionMemoryTitle)
                    sessionMemoryTitleCache.insert(built.key, *session.sessionMemoryTitle);
                else if (journal && journal->view && !fileStamp(sessionFolder))
                    built.summaryAbsentSince = journal->view->sequence;
            }
        }
        if (!session.firstUserMessage) {
            if (!readsFirstMessage) {
                session.firstUserMessage = *cachedFirstMessage;
            } else {
                session.firstUserMessage = lookup(built.transcriptPath, transcriptStamp, [&] {
                    return transcript ? firstUserMessageInTranscript(*transcript)
                                      : firstUserMessageInTranscript(built.transcriptPath);
                });
                if (session.firstUserMessage)
                    firstUserMessageCache.insert(built.key, *session.firstUserMessage);
            }
        }
        sessions.append(session);
    }
    return applyCustomNameOverrides(std::move(sessions), customNameOverrides);
}

} // namespace quorvel
