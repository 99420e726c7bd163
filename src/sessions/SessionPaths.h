#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The project a path belongs to: the part before its first "/.claude/worktrees/", else the path.
QString parentProjectPath(const QString& path);

// A path as the key workspaces are matched by: "." and ".." resolved (links are not), then every
// leading and trailing "/" removed. "/a/b/" and "/a/./b" both give "a/b".
QString workspacePathKey(const QString& path);

// A working directory or project path as hook events are matched by: trimmed, none when blank,
// else as workspacePathKey.
std::optional<QString> normalizedPath(const std::optional<QString>& path);

} // namespace quorvel
