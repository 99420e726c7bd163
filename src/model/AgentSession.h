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

    // The file holding the session's transcript, under `home` (pass homeDirectory()). Claude keeps
    // it beside the project's other transcripts; a Codex session without a known rollout file
    // gives the Codex sessions folder itself. Identifiers come from files other programs write, so
    // a Claude session whose identifier or folder name is not one plain path component (a "/",
    // "." or "..") has no transcript path rather than one outside the transcripts folder.
    std::optional<QString> transcriptPath(const QString& home) const;
};

size_t qHash(const AgentSession& session, size_t seed = 0) noexcept;

// True when `name` can stand as one entry of a folder: not empty, not "." or "..", and holding no
// "/" or NUL.
bool isSafePathComponent(const QString& name);

// The name of a project's Claude transcript folder: every "/" and every blank become "-".
QString projectDirectoryName(const QString& path);

} // namespace quorvel
