#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Line-based editing of one top-level string-array assignment ("notify = [...]") in a TOML
// text, leaving every other line of the user's file as it was. Strings are recognised in both
// TOML forms, basic ("...") and literal ('...'), so that a "#" or a bracket inside an item is
// never taken for a comment or for the end of the array.

// The Codex marker comment line written directly above the app's own notify assignment.
inline constexpr char kCodexMarkerComment[] = "# vestrel codex notify";

// First and last line index (inclusive) of an assignment.
struct TomlLineRange {
    int first = 0;
    int last = 0;
    bool operator==(const TomlLineRange&) const = default;
};

// The run of lines that holds the top-level assignment of `key`, or none.
std::optional<TomlLineRange> findTomlKeyRange(const QString& key, const QStringList& lines);

// The items of the key's top-level string array, in order, or none when the text has no
// top-level assignment of the key.
std::optional<QStringList> parseTomlStringArray(const QString& key, const QString& text);

// Whether the key's top-level value is a plain one-level array of strings (possibly empty) that
// parseTomlStringArray reads completely. False when there is no assignment.
bool isReadableTomlStringArray(const QString& key, const QString& text);

// ["a", "b"]: items as basic strings.
QString formatTomlStringArray(const QStringList& items);

// The text with `key = [items]` written in, with `markerComment` on the line above when given.
QString renderTomlKey(const QString& key, const QStringList& items,
                      const std::optional<QString>& markerComment, const QString& text);

// The text with the key's top-level assignment (and `markerComment` directly above it) taken out.
QString removeTomlKey(const QString& key, const QString& markerComment, const QString& text);

} // namespace quorvel
