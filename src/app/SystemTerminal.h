#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Running a command line in the user's own terminal emulator: the command goes into a small
// executable script in a private folder, and a new terminal window runs it. The script removes
// itself when it starts.
namespace SystemTerminal {

// The private folder of such scripts: "quorvel" under $XDG_RUNTIME_DIR, else "quorvel-<uid>" in
// the temporary folder; made with mode 0700 and refused when it is a link, belongs to someone
// else or is open to others. None when no such folder can be had.
std::optional<QString> scriptFolder(QString* error = nullptr);

// `prefix` followed by `part` with every character other than letters, digits, "." , "_" and
// "-" replaced by "_", then ".command".
QString scriptFileName(const QString& prefix, const QString& part);

// The script's text: a shebang, the line that removes the script, "cd <quoted directory> &&
// <commandLine>" (the command line quotes its own values), then the user's login shell ($SHELL,
// else bash) in its place, so the window stays open in that folder after the command.
QString scriptText(const QString& directory, const QString& commandLine);

// Writes the script (replacing one of the same name) with mode 0700. Gives its path, or none
// with the reason in `error`.
std::optional<QString> writeScript(const QString& fileName, const QString& directory,
                                   const QString& commandLine, QString* error);

struct Emulator {
    QString program;
    QStringList argumentsBeforeCommand;
};

// The terminal emulator to use: $TERMINAL (a program, possibly with arguments), else the first
// of x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal and xterm found on the PATH.
std::optional<Emulator> findEmulator();

// Opens a new terminal window running `scriptPath`. Gives an error text when no emulator can be
// found or it cannot be started.
std::optional<QString> openInTerminal(const QString& scriptPath);

} // namespace SystemTerminal
} // namespace quorvel
