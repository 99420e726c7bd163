#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Whether a process's argument vector is an agent working on the session with that identifier:
// its program (or, under node, bun or deno, the script it runs) is named "claude" or "codex", and
// the identifier is one of its arguments on its own or as "--resume=<id>". Other command lines that
// merely mention the identifier (a `tail -f` of the transcript, an editor) do not count.
bool isAgentProcessFor(const QStringList& arguments, const QString& sessionId);

// The argument vectors of this user's processes, read from <procRoot>/<pid>/cmdline.
QList<QStringList> userProcessArguments(const QString& procRoot = QStringLiteral("/proc"));

// Whether one of this user's processes is an agent working on that session.
bool isAgentProcessRunning(const QString& sessionId, const QString& procRoot = QStringLiteral("/proc"));

} // namespace quorvel
