#pragma once

#include "model/Provider.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace quorvel {

// Which agent session a new terminal runs: a new session (with an optional git worktree for
// the agent to create, none or empty for the main checkout) or the resumption of one.
struct TerminalLaunchMode {
    enum class Kind { newSession, resume };

    Kind kind = Kind::resume;
    // Only for a new session; a missing name and an empty one are different values.
    std::optional<QString> worktreeName;
    QString sessionID;

    static TerminalLaunchMode newSession(const std::optional<QString>& worktreeName,
                                         const QString& sessionID) {
        return {Kind::newSession, worktreeName, sessionID};
    }
    static TerminalLaunchMode resume(const QString& sessionID) {
        return {Kind::resume, std::nullopt, sessionID};
    }

    bool operator==(const TerminalLaunchMode&) const = default;
};

// Hashes the case number (0 new session, 1 resume), then for a new session a presence marker
// of the worktree name (1 and the name, or 0) and the session identifier, for a resume the
// session identifier.
size_t qHash(const TerminalLaunchMode& mode, size_t seed = 0) noexcept;

// What the board and the session detail view ask a new terminal to run.
struct TerminalLaunchSpec {
    QString projectPath;
    TerminalLaunchMode mode;
    bool skipPermissions = false;
    Provider provider = Provider::claude;

    bool operator==(const TerminalLaunchSpec&) const = default;
};

// All four fields in order, the provider as its raw value.
size_t qHash(const TerminalLaunchSpec& spec, size_t seed = 0) noexcept;

// The command line the terminal's login shell runs: "cd", the quoted project folder, "&&" and
// the agent's new-session or resume command line. A worktree name that starts with "-" could be
// read as an option by the agent, so it is refused: the command line then only prints why and
// exits with status 2.
QString terminalCommandLine(const TerminalLaunchSpec& spec);

} // namespace quorvel
