#include "sessions/ClaudeTranscriptFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quorvel {

namespace {

bool pathExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

ClaudeTranscriptFolders::ClaudeTranscriptFolders(QString home)
    : m_home(std::move(home))
    , m_projects(m_home + QLatin1String("/.claude/projects/")) {}

std::optional<QString> ClaudeTranscriptFolders::folder(const QString& sessionId, const QString& projectPath) {
    if (!isSafePathComponent(sessionId) || projectPath.isEmpty())
        return std::nullopt;
    const QString name = claudeProjectFolderName(projectPath);
    if (name.size() <= kClaudeProjectFolderNameLimit)
        return m_projects + name;
    if (!m_longNames) {
        // Every name past the limit is the limit's length, "-" and the hash.
        m_longNames =
            QDir(m_projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        m_longNames->removeIf([](const QString& entry) {
            return entry.size() <= kClaudeProjectFolderNameLimit + 1 ||
                   entry.at(kClaudeProjectFolderNameLimit) != QLatin1Char('-');
        });
    }
    const QString prefix = name.left(kClaudeProjectFolderNameLimit) + QLatin1Char('-');
    for (const QString& entry : std::as_const(*m_longNames)) {
        if (!entry.startsWith(prefix))
            continue;
        const QString candidate = m_projects + entry;
        if (pathExists(candidate + QLatin1Char('/') + sessionId + QLatin1String(".jsonl")) ||
            pathExists(candidate + QLatin1Char('/') + sessionId))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> ClaudeTranscriptFolders::file(const QString& sessionId, const QString& projectPath) {
    const auto found = folder(sessionId, projectPath);
    if (!found)
        return std::nullopt;
    return *found + QLatin1Char('/') + sessionId + QLatin1String(".jsonl");
}

std::optional<QString> claudeTranscriptFolder(const QString& sessionId, const QString& projectPath,
                                              const QString& home) {
    return ClaudeTranscriptFolders(home).folder(sessionId, projectPath);
}

std::optional<QString> claudeTranscriptFile(const QString& sessionId, const QString& projectPath,
                                            const QString& home) {
    return ClaudeTranscriptFolders(home).file(sessionId, projectPath);
}

std::optional<QString> checkedClaudeTranscriptPath(const QString& path, const QString& home) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return std::nullopt;
    // Both sides resolved, so neither a ".." nor a link can lead outside the projects folder.
    const QString projects = QFileInfo(home + QLatin1String("/.claude/projects")).canonicalFilePath();
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath();
    if (projects.isEmpty() || resolved.isEmpty() || !resolved.startsWith(projects + QLatin1Char('/')))
        return std::nullopt;
    // <project folder>/<session>.jsonl: exactly one folder between.
    const QString inside = resolved.mid(projects.size() + 1);
    if (inside.count(QLatin1Char('/')) != 1 || !inside.endsWith(QLatin1String(".jsonl")))
        return std::nullopt;
    struct stat info {};
    if (::stat(QFile::encodeName(resolved).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return resolved;
}

std::optional<QString> sessionTranscriptPath(const AgentSession& session, const QString& home) {
    switch (session.provider) {
    case Provider::claude:
        // A session in a worktree is listed under the main checkout, while the agent keeps its
        // transcript under the folder it works in.
        if (session.workingDirectory && *session.workingDirectory != session.projectPath) {
            if (auto file = claudeTranscriptFile(session.id, *session.workingDirectory, home))
                return file;
        }
        return claudeTranscriptFile(session.id, session.projectPath, home);
    case Provider::codex:
        return session.rolloutFilePath.value_or(home + QStringLiteral("/.codex/sessions"));
    }
    return std::nullopt;
}

} // namespace quorvel
