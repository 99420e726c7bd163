#include "sessions/SessionPaths.h"

#include <QDir>

namespace quorvel {

QString parentProjectPath(const QString& path) {
    const qsizetype at = path.indexOf(QLatin1String("/.claude/worktrees/"));
    return at < 0 ? path : path.left(at);
}

QString workspacePathKey(const QString& path) {
    QString key =
        path.contains(QLatin1Char('.')) || path.contains(QLatin1String("//")) ? QDir::cleanPath(path) : path;
    qsizetype begin = 0;
    qsizetype end = key.size();
    while (begin < end && key.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && key.at(end - 1) == QLatin1Char('/'))
        --end;
    return begin == 0 && end == key.size() ? key : key.mid(begin, end - begin);
}

std::optional<QString> normalizedPath(const std::optional<QString>& path) {
    if (!path)
        return std::nullopt;
    const QString trimmed = path->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return workspacePathKey(trimmed);
}

} // namespace quorvel
