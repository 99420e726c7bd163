#pragma once

#include <QString>

namespace quorvel {

// The user's home folder: $HOME when set, else the passwd entry. Every path under the
// home folder is built from here so tests can run against a temporary HOME.
QString homeDirectory();
// homeDirectory() joined with a relative path ("/.claude/history.jsonl" style or without slash).
QString homePath(const QString& relative);
// The app's own data folder, "$XDG_DATA_HOME/tavrik/Quorvel" (resolved on each call).
QString appDataDirectory();

} // namespace quorvel
