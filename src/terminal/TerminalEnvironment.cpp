#include "terminal/TerminalEnvironment.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>

#include <clocale>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

namespace quorvel {

QString terminalUtf8Locale() {
    static const QString locale = [] {
        for (const char* candidate : {"en_US.UTF-8", "C.UTF-8"}) {
            if (locale_t handle = ::newlocale(LC_CTYPE_MASK, candidate, nullptr)) {
                ::freelocale(handle);
                return QString::fromLatin1(candidate);
            }
        }
        return QStringLiteral("C.UTF-8");
    }();
    return locale;
}

QStringList defaultTerminalEnvironment() {
    QStringList environment{QStringLiteral("TERM=xterm-256color"), QStringLiteral("COLORTERM=truecolor"),
                            QStringLiteral("LANG=") + terminalUtf8Locale()};
    static const QStringList names{
        QStringLiteral("LOGNAME"), QStringLiteral("USER"), QStringLiteral("HOME"), QStringLiteral("LC_CTYPE"),
        QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("XAUTHORITY"),
        QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        // Agents push over SSH and sign with the desktop's agents, and reach their services
        // through the desktop's proxy.
        QStringLiteral("SSH_AUTH_SOCK"), QStringLiteral("GPG_AGENT_INFO"), QStringLiteral("http_proxy"),
        QStringLiteral("HTTP_PROXY"), QStringLiteral("https_proxy"), QStringLiteral("HTTPS_PROXY"),
        QStringLiteral("no_proxy"), QStringLiteral("NO_PROXY"), QStringLiteral("all_proxy"),
        QStringLiteral("ALL_PROXY")};
    // The agents' own settings (keys, endpoints, options).
    static const QStringList prefixes{QStringLiteral("ANTHROPIC_"), QStringLiteral("OPENAI_"),
                                      QStringLiteral("CLAUDE_"), QStringLiteral("CODEX_")};
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : names) {
        if (system.contains(name))
            environment.append(name + QLatin1Char('=') + system.value(name));
    }
    QStringList agents;
    for (const QString& name : system.keys()) {
        if (std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const QString& prefix) { return name.startsWith(prefix); }))
            agents.append(name + QLatin1Char('=') + system.value(name));
    }
    agents.sort();
    return environment + agents;
}

QString userLoginShell() {
    const QString fallback = QStringLiteral("/bin/bash");
    const struct passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_shell)
        return fallback;
    const QString shell = QString::fromLocal8Bit(entry->pw_shell);
    static const QStringList posixShells{QStringLiteral("sh"),  QStringLiteral("bash"),
                                         QStringLiteral("zsh"), QStringLiteral("dash"),
                                         QStringLiteral("ksh"), QStringLiteral("mksh")};
    const QFileInfo info(shell);
    if (!info.isAbsolute() || !info.isExecutable() || !posixShells.contains(info.fileName()))
        return fallback;
    return shell;
}

} // namespace quorvel
