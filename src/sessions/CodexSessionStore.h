#pragma once

#include "model/AgentSession.h"
#include "sessions/FileChangeJournal.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// A parsed rollout file, reused while the file keeps its modification date and size.
struct CodexSessionCacheEntry {
    QDateTime modDate;
    AgentSession session;
    qint64 size = -1;
    quint64 stampSequence = 0; // change-journal sequence the file was known unchanged at

    bool operator==(const CodexSessionCacheEntry&) const = default;
};

// Rollout files are read only this far: the session's metadata and first prompt are at the top.
inline constexpr int kCodexLinesRead = 30;

// One session per rollout file under ~/.codex/sessions/<year>/<month>/<day>/*.jsonl, parsing
// only files whose modification date changed since they were cached.
QList<AgentSession> loadCodexSessions(const QHash<QString, QString>& customNameOverrides,
                                      QHash<QString, CodexSessionCacheEntry>& codexSessionCache,
                                      QHash<QString, QString>& firstUserMessageCache,
                                      const QDateTime& refreshDate, double idleThresholdMinutes,
                                      double stalenessThresholdMinutes, const QString& home,
                                      ChangeJournalUse* journal = nullptr);

std::optional<AgentSession> parseCodexSessionFile(const QString& path, const QDateTime& modDate,
                                                  QHash<QString, QString>& firstUserMessageCache,
                                                  const QDateTime& refreshDate, double idleThresholdMinutes,
                                                  double stalenessThresholdMinutes, const QString& home);

// What a rollout's first lines tell of its session.
struct CodexHead {
    std::optional<QString> identifier;
    std::optional<QString> workingDirectory;
    std::optional<QDateTime> startTime;
    std::optional<QString> displayText;

    bool operator==(const CodexHead&) const = default;
};

// Takes what one rollout line tells into `head`; false once nothing more is needed. Common lines
// are read by a quick reader; the rest by the full JSON parser (takeCodexHeadLineFull), with the
// same result. The line must be UTF-8.
bool takeCodexHeadLine(QByteArrayView line, CodexHead& head);
bool takeCodexHeadLineFull(QByteArrayView line, CodexHead& head);

// ISO 8601 date-time in UTC, with or without fractional seconds.
std::optional<QDateTime> parseCodexTimestamp(const QString& text);

} // namespace quorvel
