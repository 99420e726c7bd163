#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// "Launch at login" on the Linux desktop: an XDG autostart entry for the app in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart) that starts the running program.
class LoginItem {
public:
    static constexpr auto kFileName = "com.tavrik.Quorvel.desktop";

    // The entry's path, resolved on each call (tests move HOME and XDG_CONFIG_HOME).
    static QString entryPath();
    // Enabled when the entry exists and neither hides nor disables itself.
    static bool isEnabled();
    // Writes the entry (atomically) or removes it; the reason when that failed.
    static std::optional<QString> setEnabled(bool enabled, const QString& executable);
    // The entry's text for `executable`.
    static QString entryText(const QString& executable);
    // One argument of an Exec line: quoted where the Desktop Entry rules ask for it, then escaped
    // as a string value ("\\" doubled, "%" as "%%"). None for an argument that cannot be written
    // (a line break).
    static std::optional<QString> execArgument(const QString& argument);
};

} // namespace quorvel
