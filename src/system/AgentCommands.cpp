#include "system/AgentCommands.h"

#include "model/ShellQuoting.h"
#include "system/HomeDirectory.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace quorvel {

namespace {

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QMutex& executablePathLock() {
    static QMutex lock;
    return lock;
}

// Provider raw value -> resolved path; never cleared while the process lives.
QHash<QString, QString>& executablePathCache() {
    static QHash<QString, QString> cache;
    return cache;
}

} // namespace

ExecutableSearchPlaces ExecutableSearchPlaces::current() {
    ExecutableSearchPlaces places;
    // Homebrew on Linux lives under /home/linuxbrew.
    places.fixedDirectories = {QStringLiteral("/usr/local/bin"),
                               QStringLiteral("/home/linuxbrew/.linuxbrew/bin")};
    places.home = homeDirectory();
    if (qEnvironmentVariableIsSet("PATH"))
        places.pathVariable = qEnvironmentVariable("PATH");
    return places;
}

QStringList codexPackageExecutablePaths(const QString& home) {
    const QString package = home + QStringLiteral("/.npm-global/lib/node_modules/@openai/codex");
    if (!QFileInfo(package).isDir())
        return {};
    QStringList found;
    QDirIterator walk(package, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // A "codex/codex" right under the package folder has no "/" before it and does not count.
        const QString relative = path.mid(package.size() + 1);
        if (relative.endsWith(QLatin1String("/codex/codex")) && isExecutableFile(path))
            found.append(path);
    }
    return found;
}

QStringList candidateExecutablePaths(Provider provider, const ExecutableSearchPlaces& places) {
    const QString name = rawValue(provider);
    QStringList candidates;
    for (const QString& directory : places.fixedDirectories)
        candidates.append(directory + QLatin1Char('/') + name);
    candidates.append(places.home + QStringLiteral("/.npm-global/bin/") + name);
    candidates.append(places.home + QStringLiteral("/.local/bin/") + name);
    if (places.pathVariable) {
        const QStringList directories = places.pathVariable->split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& directory : directories)
            candidates.append(directory + QLatin1Char('/') + name);
    }
    if (provider == Provider::codex)
        candidates.append(codexPackageExecutablePaths(places.home));

    QStringList unique;
    QSet<QString> seen;
    for (const QString& candidate : std::as_const(candidates)) {
        if (!seen.contains(candidate)) {
            seen.insert(candidate);
            unique.append(candidate);
        }
    }
    return unique;
}

QString resolveExecutablePath(Provider provider, const ExecutableSearchPlaces& places) {
    for (const QString& candidate : candidateExecutablePaths(provider, places)) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return rawValue(provider);
}

QString executablePath(Provider provider) {
    const QString key = rawValue(provider);
    {
        QMutexLocker locker(&executablePathLock());
        const auto cached = executablePathCache().constFind(key);
        if (cached != executablePathCache().constEnd())
            return *cached;
    }
    // The file system is probed without the lock; two lookups racing both store the same answer.
    const QString resolved = resolveExecutablePath(provider, ExecutableSearchPlaces::current());
    QMutexLocker locker(&executablePathLock());
    executablePathCache().insert(key, resolved);
    return resolved;
}

QString newSessionCommand(const QString& sessionId, const std::optional<QString>& worktreeName,
                          bool skipPermissions, Provider provider) {
    QStringList words{shellQuoted(executablePath(provider))};
    switch (provider) {
    case Provider::claude:
        if (worktreeName && !worktreeName->isEmpty())
            words << QStringLiteral("-w") << shellQuoted(*worktreeName);
        words << QStringLiteral("--session-id") << shellQuoted(sessionId);
        if (skipPermissions)
            words << QStringLiteral("--dangerously-skip-permissions");
        break;
    case Provider::codex:
        words << QStringLiteral("--no-alt-screen");
        if (skipPermissions)
            words << QStringLiteral("--full-auto");
        break;
    }
    return words.join(QLatin1Char(' '));
}

QString resumeCommand(const QString& sessionId, bool skipPermissions, Provider provider) {
    QStringList words{shellQuoted(executablePath(provider))};
    switch (provider) {
    case Provider::claude:
        words << QStringLiteral("--resume") << shellQuoted(sessionId);
        if (skipPermissions)
            words << QStringLiteral("--dangerously-skip-permissions");
        break;
    case Provider::codex:
        words << QStringLiteral("resume") << shellQuoted(sessionId) << QStringLiteral("--no-alt-screen");
        if (skipPermissions)
            words << QStringLiteral("--full-auto");
        break;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace quorvel
