#include "terminal/TerminalLaunchSpec.h"

#include "model/ShellQuoting.h"
#include "system/AgentCommands.h"

namespace quorvel {

size_t qHash(const TerminalLaunchMode& mode, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    if (mode.kind == TerminalLaunchMode::Kind::newSession) {
        seed = combine(seed, 0);
        if (mode.worktreeName) {
            seed = combine(seed, 1);
            seed = combine(seed, *mode.worktreeName);
        } else {
            seed = combine(seed, 0);
        }
        return combine(seed, mode.sessionID);
    }
    seed = combine(seed, 1);
    return combine(seed, mode.sessionID);
}

size_t qHash(const TerminalLaunchSpec& spec, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, spec.projectPath);
    seed = combine(seed, spec.mode);
    seed = combine(seed, spec.skipPermissions);
    return combine(seed, rawValue(spec.provider));
}

QString terminalCommandLine(const TerminalLaunchSpec& spec) {
    const TerminalLaunchMode& mode = spec.mode;
    if (mode.kind == TerminalLaunchMode::Kind::newSession && mode.worktreeName &&
        mode.worktreeName->startsWith(QLatin1Char('-'))) {
        return QStringLiteral("printf '%s\\n' ") +
               shellQuoted(
                   QStringLiteral("Cannot start the session: a worktree name cannot start with \"-\" (") +
                   *mode.worktreeName + QStringLiteral(").")) +
               QStringLiteral(" >&2; exit 2");
    }
    const QString agent =
        mode.kind == TerminalLaunchMode::Kind::newSession
            ? newSessionCommand(mode.sessionID, mode.worktreeName, spec.skipPermissions, spec.provider)
            : resumeCommand(mode.sessionID, spec.skipPermissions, spec.provider);
    return QStringLiteral("cd ") + shellQuoted(spec.projectPath) + QStringLiteral(" && ") + agent;
}

} // namespace quorvel
