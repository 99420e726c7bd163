#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Editing of one top-level string-list assignment ("notify = [...]") in a TOML text (UTF-8),
// byte for byte everywhere else. A real TOML parser reads the text and says where the
// assignment and the first table header stand, so strings, comments and arrays that merely look
// like headers or keys are never taken for them. Every edit is parsed again and given back only
// when it reads as intended with all other values unchanged; otherwise it comes with an error and
// the caller leaves the file as it is.

// The Codex marker comment line written directly above the app's own notify assignment.
inline constexpr char kCodexMarkerComment[] = "# vestrel codex notify";

// What a parse of the text found about a top-level key.
struct TomlKeyRange {
    // Why the text cannot be edited: it does not parse, or the key holds something other than a
    // list of strings. The other members are then unset.
    std::optional<QString> error;
    // The list's items; none when there is no top-level assignment of the key.
    std::optional<QStringList> items;
    // Byte offsets: the start of the assignment's first line (past a byte order mark) and the
    // end of its value.
    qsizetype begin = 0;
    qsizetype valueEnd = 0;
    // The start of the line of the first table header, or -1 when the text has none.
    qsizetype firstTable = -1;
};

TomlKeyRange findTomlKeyRange(const QString& key, QByteArrayView text);

// The key's items; none when the text has no top-level list of strings under the key or does
// not parse.
std::optional<QStringList> parseTomlStringArray(const QString& key, QByteArrayView text);

// ["a", "b"]: items as basic strings, escaped where TOML needs it.
QByteArray formatTomlStringArray(const QStringList& items);

// The edited text, or why the text was not edited.
struct TomlEdit {
    QByteArray text;
    std::optional<QString> error;
};

// Writes `key = [items]` in place of the key's assignment (with a marker comment line directly
// above it, which goes with it) or, without one, before the first table header (followed by an
// empty line) or at the end. `markerComment`, when given, is written on the line above.
TomlEdit renderTomlKey(const QString& key, const QStringList& items,
                       const std::optional<QByteArray>& markerComment, QByteArrayView text);

// Puts `assignment` (the bytes of an earlier assignment of the key, as they stood in a file) back
// in place of the key's current assignment and `markerComment` directly above it, so the user's
// own spelling, spacing and comments come back as they were. `assignment` must hold the key's
// list of strings and nothing else.
TomlEdit restoreTomlKey(const QString& key, QByteArrayView markerComment, QByteArrayView assignment,
                        QByteArrayView text);

// Takes the key's assignment out, with `markerComment` directly above it, and the empty line an
// insertion added; a text without the assignment comes back unchanged.
TomlEdit removeTomlKey(const QString& key, QByteArrayView markerComment, QByteArrayView text);

// Takes out only `markerComment` directly above the key's assignment, which stays (the user put
// an assignment of their own where the marked one was); any other text comes back unchanged.
TomlEdit removeTomlMarker(const QString& key, QByteArrayView markerComment, QByteArrayView text);

} // namespace quorvel
