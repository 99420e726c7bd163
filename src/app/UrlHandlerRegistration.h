#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

// The browser sign-in comes back as a "quorvel://" link, which the desktop hands to whatever
// application is registered for x-scheme-handler/quorvel. An installed Quorvel is registered by
// its desktop entry; one started from a build tree is not. This makes sure one is: when no
// handler is registered it writes a desktop entry for the running program (Exec = this binary)
// to $XDG_DATA_HOME/applications and makes it the default handler with `xdg-mime`.
struct UrlHandlerRegistration {
    static constexpr auto kDesktopFileName = "com.tavrik.Quorvel.desktop";
    static constexpr auto kMimeType = "x-scheme-handler/quorvel";

    // What happened, for the user: empty when a handler was registered already; a sentence saying
    // that this program was registered, or why it could not be.
    static QCoro::Task<QString> ensureRegistered();

    // The desktop entry written for `program` (its path quoted as the Desktop Entry spec says).
    static QByteArray desktopEntry(const QString& program);
    // `path` as one argument of an Exec line.
    static QString quotedExecArgument(const QString& path);
};

} // namespace quorvel
