#include "terminal/TerminalEnvironment.h"

#include <QFileInfo>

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
    for (const char* name : {"LOGNAME", "USER", "HOME", "LC_CTYPE", "DISPLAY", "WAYLAND_DISPLAY",
                             "XAUTHORITY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
        if (qEnvironmentVariableIsSet(name))
            environment.append(QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name));
    }
    return environment;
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
