#pragma once

#include "model/Provider.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The places an agent's executable is looked for, in order: the fixed folders, then the user's
// own bin folders, then the PATH, then (Codex) its npm package folder.
struct ExecutableSearchPlaces {
    QStringList fixedDirectories;
    QString home;
    // The PATH variable; none when it is not set.
    std::optional<QString> pathVariable;

    // This machine's places: /usr/local/bin and the Linuxbrew bin folder, the home folder, $PATH.
    static ExecutableSearchPlaces current();
};

// Every place searched for the agent, in search order, each path once.
QStringList
candidateExecutablePaths(Provider provider,
                         const ExecutableSearchPlaces& places = ExecutableSearchPlaces::current());
// The Codex executables inside ~/.npm-global/lib/node_modules/@openai/codex (paths ending in
// "/codex/codex" below it), in the order the folder walk meets them.
QStringList codexPackageExecutablePaths(const QString& home);
// The first candidate that is an executable file, else the bare command name ("claude", "codex").
QString resolveExecutablePath(Provider provider, const ExecutableSearchPlaces& places);

// The executable to run for the agent. Looked up once per process and kept: an agent installed
// or moved later is found after a restart (a bare name is resolved by the shell meanwhile).
QString executablePath(Provider provider);

// The command line that starts a new session. Claude gets the session identifier (and the worktree
// when one is named); Codex chooses its own identifier and takes neither. Every value is quoted.
QString newSessionCommand(const QString& sessionId, const std::optional<QString>& worktreeName,
                          bool skipPermissions, Provider provider);
// The command line that resumes the session with that identifier.
QString resumeCommand(const QString& sessionId, bool skipPermissions, Provider provider);

} // namespace quorvel
