#pragma once

#include "model/AgentSession.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Where Claude Code keeps a session's transcript: ~/.claude/projects/<folder>/<session id>.jsonl,
// the folder named by claudeProjectFolderName(). A folder name past the agent's length limit ends
// in a hash the agent has changed between its versions, so such a folder is found on disk: the
// folder whose name starts with the first part of the name and "-" and that holds the session's
// transcript (or its session folder). Every reader of a Claude transcript path goes through here.
//
// None when the session identifier is not one plain path component, the project path is empty,
// or a long name's folder holding the session is not there.
std::optional<QString> claudeTranscriptFolder(const QString& sessionId, const QString& projectPath,
                                              const QString& home);
// <claudeTranscriptFolder()>/<session id>.jsonl
std::optional<QString> claudeTranscriptFile(const QString& sessionId, const QString& projectPath,
                                            const QString& home);

// The same lookups for many sessions at once, as a refresh makes them: the projects folder is
// listed at most once, and only when a long name is asked for.
class ClaudeTranscriptFolders {
public:
    explicit ClaudeTranscriptFolders(QString home);

    std::optional<QString> folder(const QString& sessionId, const QString& projectPath);
    std::optional<QString> file(const QString& sessionId, const QString& projectPath);

private:
    QString m_home;
    QString m_projects;
    std::optional<QStringList> m_longNames;
};

// A transcript path a hook event handed over (the agent's own `transcript_path`), when it is a
// regular file directly inside a project folder of ~/.claude/projects (no "..", no link leading
// out); else none, and the caller falls back to claudeTranscriptFile().
std::optional<QString> checkedClaudeTranscriptPath(const QString& path, const QString& home);

// The file holding a session's transcript: Claude's by the rule above, under the folder the
// session works in (a worktree) before its project's; Codex's rollout file (the Codex sessions
// folder when its rollout is not known).
std::optional<QString> sessionTranscriptPath(const AgentSession& session, const QString& home);

} // namespace quorvel
