#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace quorvel {

class RawFile;

// The two titles a Claude session can carry besides its prompt text. Both readers only read
// files and keep no state, so they run on any thread. `home` is the user's home folder.

// The first non-blank line of the session's "session-memory/summary.md", with a leading
// Markdown heading mark removed.
std::optional<QString> loadSessionMemoryTitle(const QString& sessionId, const QString& projectPath,
                                              const QString& home);
// The same, from a summary file already found.
std::optional<QString> sessionMemoryTitleInFile(const QString& path);
// The same from a file already open, read from where it stands.
std::optional<QString> sessionMemoryTitleInFile(RawFile& file);

// The first line of the first message the user typed found in the first 65,536 bytes of the
// transcript: lines the agent marks as its own ("isMeta") and lines holding only its command
// wrappers (after /clear, a resume, a local command) are passed over.
std::optional<QString> loadFirstUserMessage(const QString& sessionId, const QString& projectPath,
                                            const QString& home);
// The same, from a transcript file already found.
std::optional<QString> firstUserMessageInTranscript(const QString& path);
// The same from a transcript already open, read from where it stands.
std::optional<QString> firstUserMessageInTranscript(RawFile& file);

// The text of one transcript line when it is a message the user typed, else none. Common lines
// are read by a quick reader; the rest by the full JSON parser (typedUserMessageFull), with the
// same result.
std::optional<QString> typedUserMessage(QByteArrayView line);
std::optional<QString> typedUserMessageFull(QByteArrayView line);

// A message's "content": a string as it is, or the "text" of its blocks joined with one blank.
std::optional<QString> messageContentText(const QJsonValue& content);

// Largest part of a transcript searched for the first user message.
inline constexpr qsizetype kFirstUserMessageReadLimit = 65536;

} // namespace quorvel
