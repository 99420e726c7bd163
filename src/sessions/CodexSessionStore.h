#pragma once

#include "model/AgentSession.h"
#include "sessions/FileChangeJournal.h"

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

// ISO 8601 date-time in UTC, with or without fractional seconds.
std::optional<QDateTime> parseCodexTimestamp(const QString& text);

} // namespace quorvel
