#pragma once

#include "model/AgentSession.h"
#include "sessions/ClaudeTranscriptFolder.h"
#include "sessions/FileChangeJournal.h"
#include "sessions/FileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One line of ~/.claude/history.jsonl: one prompt the agent recorded.
struct HistoryEntry {
    QString display;
    qint64 timestamp = 0; // milliseconds since 1970
    QString project;
    QString sessionId;
    std::optional<QString> name;

    bool operator==(const HistoryEntry&) const = default;

    // Strict: a missing required key or a value of another JSON type gives none.
    // Common lines are read by a quick reader; the rest by the full JSON parser (fromFullJson),
    // with the same result.
    static std::optional<HistoryEntry> fromJson(QByteArrayView line);
    static std::optional<HistoryEntry> fromFullJson(QByteArrayView line);
};

// What one reading of the history leaves for the next: the newest line of every session taken
// from the complete lines read so far, so that an unchanged file is not read again and a grown
// one is read only from where the last reading stopped. Only ever changes how much is read,
// never what the store returns.
struct ClaudeStoreCache {
    std::optional<FileStamp> historyStamp;
    qint64 consumed = 0;         // bytes of complete lines taken in
    QByteArray guard;            // the last bytes before `consumed`, to notice a rewritten file
    QByteArray tail;             // bytes after the last complete line
    QList<HistoryEntry> winners; // newest line per session, in order of first appearance
    // Position in `winners` by historySessionKey() of the session identifier.
    QHash<QByteArray, qsizetype> indexByKey;
    // Title files that gave nothing, with their stamp then: looked at again only once changed.
    QHash<QString, FileStamp> titleMisses;

    // Per session identifier, the session built from its winning line and what it was built from.
    struct Built {
        HistoryEntry entry;
        QString key;
        QString transcriptPath;
        QByteArray transcriptFile;
        std::optional<FileStamp> transcriptStamp;
        quint64 stampSequence = 0;      // journal sequence the stamp is known true at
        quint64 summaryAbsentSince = 0; // journal sequence the session's folder was missing at
        std::optional<AgentSession> session;
    };
    QHash<QString, Built> built;
};

// The key the history reader knows a session identifier by: two identifiers get the same key
// exactly when they are the same text.
QByteArray historySessionKey(const QString& sessionId);

// The newest entry of every session in a history text, in order of first appearance, as the
// store picks them: identifiers that cannot name a file are passed over.
QList<HistoryEntry> newestHistoryEntries(QByteArrayView bytes);

// Every Claude Code session in the history, one per session identifier, with its provisional
// state, its titles (through the two caches, which gain every title found) and its custom name.
// The list has room for `roomAfter` more sessions, which the caller appends.
QList<AgentSession> loadClaudeSessions(const QHash<QString, QString>& customNameOverrides,
                                       QHash<QString, QString>& firstUserMessageCache,
                                       QHash<QString, QString>& sessionMemoryTitleCache,
                                       const QDateTime& refreshDate, double idleThresholdMinutes,
                                       double stalenessThresholdMinutes, const QString& home,
                                       ClaudeStoreCache* cache = nullptr, ChangeJournalUse* journal = nullptr,
                                       qsizetype roomAfter = 0);

// The modification date of the session's transcript, or none when it cannot be read.
std::optional<QDateTime> claudeTranscriptModificationDate(const QString& sessionId,
                                                          const QString& projectPath, const QString& home);

} // namespace quorvel
