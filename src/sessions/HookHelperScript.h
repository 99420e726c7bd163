#pragma once

#include <QString>

namespace quorvel {

// The word that marks the app's own Claude hook commands.
inline constexpr char kHookMarkerWord[] = "vestrel";
// The flag that marks the app's own Codex notify command.
inline constexpr char kCodexNotifyFlag[] = "--vestrel-codex-notify";
// The interpreter every hook command runs the helper with.
inline constexpr char kHookPython[] = "/usr/bin/python3";

// A Python double-quoted string literal holding `value` exactly.
QString pythonStringLiteral(const QString& value);

// The text of the hook helper script: turns one agent hook call into one line of the events
// file, and hands Codex notifications on to the notify command the installation replaced.
QString hookHelperScriptText(const QString& eventsPath, const QString& codexNotifyBackupPath);

} // namespace quorvel
