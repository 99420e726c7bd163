#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The environment a terminal's child gets when none is given: TERM=xterm-256color,
// COLORTERM=truecolor, LANG set to a UTF-8 locale this machine has (en_US.UTF-8, else
// C.UTF-8), and the application's own LOGNAME, USER, HOME, LC_CTYPE and display session
// variables (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS),
// the SSH and GPG agents' sockets, the proxy variables in either case and the agents' own
// variables (ANTHROPIC_*, OPENAI_*, CLAUDE_*, CODEX_*) where they are set. No PATH: the login
// shell sets it up.
QStringList defaultTerminalEnvironment();

// The UTF-8 locale given as LANG.
QString terminalUtf8Locale();

// The user's login shell from the passwd entry when it is a POSIX shell (sh, bash, zsh, dash,
// ksh, mksh), else /bin/bash.
QString userLoginShell();

} // namespace quorvel
