#pragma once

#include "model/Provider.h"
#include "model/SessionState.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// One agent session as the app sees it. The identifier alone is unique only within one agent;
// sessionKey() names a session across the app.
struct AgentSession {
    QString id;
    QString projectPath;
    QString displayText;
    QDateTime startedAt;
    QDateTime lastActive;
    SessionState state = SessionState::idle;
    Provider provider = Provider::claude;
    std::optional<QString> customName;
    std::optional<QString> sessionMemoryTitle;
    std::optional<QString> firstUserMessage;
    std::optional<QString> workingDirectory;
    // Codex only: the rollout file the session was read from.
    std::optional<QString> rolloutFilePath;

    // Every field counts, so an observer of a session list sees each activity update.
    bool operator==(const AgentSession&) const = default;

    // The directory the session works in: its working directory when recorded, else the project.
    QString directory() const { return workingDirectory.value_or(projectPath); }
};

size_t qHash(const AgentSession& session, size_t seed = 0) noexcept;

// True when `name` can stand as one entry of a folder: not empty, not "." or "..", and holding no
// "/" or NUL.
bool isSafePathComponent(const QString& name);

// Claude Code's name for a project's transcript folder: every UTF-16 code unit of the path outside
// A-Z, a-z and 0-9 becomes "-" (dots, underscores, blanks and non-ASCII letters alike). Past
// kClaudeProjectFolderNameLimit units the agent keeps only that many and appends "-" and a hash
// of the path; claudeTranscriptFolder() finds such folders on disk.
QString claudeProjectFolderName(const QString& path);
inline constexpr qsizetype kClaudeProjectFolderNameLimit = 200;

} // namespace quorvel
